#include "app/services.h"

#include <cstdio>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/file_ops.h"

namespace app {
namespace {

// A headless run is a simulation: without --settings it plays on a copy of the player's stored
// settings in memory, so it never moves the player's level or banks coins for them, and takes no
// lock that would keep the player's own game from starting. The same for analytics.
std::string SettingsPath(const Options& o) {
  if (!o.settings.empty())
    return o.settings;
  return o.headless ? std::string() : engine::SettingsStore::DefaultPath();
}

std::string AnalyticsPath(const Options& o) {
  if (!o.analytics.empty())
    return o.analytics;
  return o.headless ? std::string() : engine::Analytics::DefaultPath();
}

}  // namespace

Services::Services(engine::Context& context, const Options& o, uint64_t seed)
    : settings(SettingsPath(o), engine::FileOps::Posix(), /*lockForRun=*/true,
               /*onWorker=*/!o.headless),
      analytics(AnalyticsPath(o), /*onWorker=*/!o.headless),
      context_(context) {
  if (o.headless && o.settings.empty())
    Preload(engine::SettingsStore::ReadStored(engine::SettingsStore::DefaultPath()));
  else if (settings.path().empty())
    std::fprintf(stderr,
                 "spinduel: neither XDG_DATA_HOME nor HOME is set: progress and settings will "
                 "not be saved this run (use --settings FILE)\n");
  MakeCurrent(seed);
}

Services::Services(engine::Context& context,
                   const std::map<std::string, int32_t, std::less<>>& stored, uint64_t seed)
    : context_(context) {
  Preload(stored);
  MakeCurrent(seed);
}

void Services::Preload(const std::map<std::string, int32_t, std::less<>>& stored) {
  for (const auto& [key, value] : stored)
    settings.SetInt(key, value);
}

void Services::MakeCurrent(uint64_t seed) {
  engine::Log::Info("app", "Spin Duel " SPINDUEL_VERSION);
  analytics.SetVersion(SPINDUEL_VERSION);
  context_.Use(&settings);
  context_.Use(&analytics);
  context_.Use(&haptics);
  // Random pitch replays with the duel's seed, from a generator of the sound's own.
  audio.Seed(seed);
  context_.Use(&audio);
}

std::unique_ptr<Services> Services::Open(engine::Context& context, const Options& options,
                                         uint64_t seed) {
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
    return std::make_unique<Services>(context, options, seed);
  } catch (const engine::SettingsError& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return nullptr;
  }
}

Services::~Services() {
  context_.Use<engine::Audio>(nullptr);
  context_.Use<engine::Haptics>(nullptr);
  context_.Use<engine::Analytics>(nullptr);
  context_.Use<engine::SettingsStore>(nullptr);
}

}  // namespace app
