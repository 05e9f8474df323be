#include "support/services_support.h"

#include <fstream>

namespace test_support {

Services::Services() : settingsPath_(dir_ / "settings.json") {
  Install();
}

void Services::Install() {
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics::SetCurrent(&haptics);
  if (settings_)
    engine::SettingsStore::SetCurrent(settings_.get());
}

Services::~Services() {
  engine::SettingsStore::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::Haptics::SetCurrent(nullptr);
}

void Services::WriteSettings(const std::string& json) {
  // Uninstalled before it is destroyed, so the current pointer never dangles.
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
  // A second store reads the file itself, not the first one's memory.
  engine::SettingsStore fresh(settingsPath_);
  return fresh.GetInt(key, fallback);
}

}  // namespace test_support
