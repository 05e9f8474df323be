#include "support/services_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test_support {

Services::Services() {
  std::string pattern = (std::filesystem::temp_directory_path() / "flow-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary folder");
  dir_ = pattern;
  settingsPath_ = dir_ + "/settings.json";
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics::SetCurrent(&haptics);
}

Services::~Services() {
  engine::SettingsStore::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::Haptics::SetCurrent(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void Services::WriteSettings(const std::string& json) {
  engine::SettingsStore::SetCurrent(nullptr);
  settings_.reset();
  std::ofstream(settingsPath_) << json;
}

engine::SettingsStore& Services::settings() {
  if (!settings_) {
    settings_ = std::make_unique<engine::SettingsStore>(settingsPath_);
    engine::SettingsStore::SetCurrent(settings_.get());
  }
  return *settings_;
}

int Services::StoredInt(const std::string& key, int fallback) const {
  if (settings_)
    settings_->WaitForFlush();
  engine::SettingsStore fresh(settingsPath_);
  return fresh.GetInt(key, fallback);
}

}  // namespace test_support
