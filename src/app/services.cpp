#include "app/services.h"

#include <cstdio>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/file_ops.h"

namespace app {

Services::Services(const Options& o)
    : settings(o.settings.empty() ? engine::SettingsStore::DefaultPath() : o.settings,
               engine::FileOps::Posix(), /*lockForRun=*/true, /*onWorker=*/!o.headless),
      analytics(o.analytics.empty() ? engine::Analytics::DefaultPath() : o.analytics,
                /*onWorker=*/!o.headless) {
  if (settings.path().empty())
    std::fprintf(stderr,
                 "spinduel: neither XDG_DATA_HOME nor HOME is set: progress and settings will "
                 "not be saved this run (use --settings FILE)\n");
  MakeCurrent(o.seed);
}

Services::Services(const std::map<std::string, int32_t, std::less<>>& storedSettings,
                   uint64_t seed) {
  for (const auto& [key, value] : storedSettings)
    settings.SetInt(key, value);
  MakeCurrent(seed);
}

void Services::MakeCurrent(uint64_t seed) {
  engine::Log::Info("app", "Spin Duel " SPINDUEL_VERSION);
  analytics.SetVersion(SPINDUEL_VERSION);
  engine::SettingsStore::SetCurrent(&settings);
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics::SetCurrent(&haptics);
  // Random pitch replays with the duel's seed, from a generator of the sound's own.
  audio.Seed(seed);
  engine::Audio::SetCurrent(&audio);
}

std::unique_ptr<Services> Services::Open(const Options& options) {
  // Files the run writes, refused before anything starts when the path holds something else: a
  // FIFO would block, a device or a folder is not ours to fill.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--trace", &options.trace},
      {"--dump", &options.dump},
      {"--screenshot", &options.screenshot},
      {"--analytics", &options.analytics}};
  for (const auto& [option, path] : outputs) {
    if (path->empty())
      continue;
    if (const std::string what = engine::NotARegularFile(*path); !what.empty()) {
      std::fprintf(stderr, "spinduel: %s %s is %s, not a regular file; it is left untouched\n",
                   option, path->c_str(), what.c_str());
      return nullptr;
    }
  }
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
