#pragma once

#include <memory>
#include <string>

#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/settings_store.h"
#include "support/temp_dir_support.h"

namespace test_support {

// Fresh platform services for one test: a settings file in a new temporary folder (removed at
// the end), in-memory analytics and haptics, all installed as the game's current ones.
class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Makes these the services of the run now current (a test that starts a fresh run).
  void Install();
  // Writes the settings file; the next settings() reads it afresh, as a new run would.
  void WriteSettings(const std::string& json);
  engine::SettingsStore& settings();
  // What a new process would read from the settings file once the write the game started in
  // the background, if any, has landed.
  int StoredInt(const std::string& key, int fallback) const;
  const std::string& settingsPath() const { return settingsPath_; }

  engine::Analytics analytics;
  engine::Haptics haptics;

 private:
  TempDir dir_;
  std::string settingsPath_;
  std::unique_ptr<engine::SettingsStore> settings_;
};

}  // namespace test_support
