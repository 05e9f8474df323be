#include "app/services.h"

#include <cstdio>

#include "engine/core/log.h"

namespace app {

Services::Services(const Options& o)
    : settings(o.settings.empty() ? engine::SettingsStore::DefaultPath() : o.settings),
      analytics(o.analytics.empty() ? engine::Analytics::DefaultPath() : o.analytics) {
  engine::Log::Info("app: Spin Duel " SPINDUEL_VERSION);
  analytics.SetVersion(SPINDUEL_VERSION);
  engine::SettingsStore::SetCurrent(&settings);
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics::SetCurrent(&haptics);
  // Random pitch replays with the duel's seed, from a generator of the sound's own.
  audio.Seed(o.seed);
  engine::Audio::SetCurrent(&audio);
}

std::unique_ptr<Services> Services::Open(const Options& options) {
  try {
    return std::make_unique<Services>(options);
  } catch (const engine::SettingsError& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return nullptr;
  }
}

Services::~Services() {
  engine::Audio::SetCurrent(nullptr);
  engine::Haptics::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::SettingsStore::SetCurrent(nullptr);
}

}  // namespace app
