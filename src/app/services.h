#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/audio/audio.h"
#include "engine/core/context.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/settings_store.h"

namespace app {

// The player's settings, the analytics log, the haptics and the sound of one run, made the run
// context's while this lives (the files of --settings and --analytics, or their defaults; a
// headless run without them reads the player's stored settings and writes neither file).
// Sound opens no device here: window mode opens it, headless runs stay silent. A headless run has
// no frame to keep smooth, so its settings and analytics are written on its own thread.
class Services {
 public:
  // `seed` is the run's: random pitch replays with the duel.
  Services(engine::Context& context, const Options& options, uint64_t seed);
  // Services that keep everything in memory, starting from these stored settings: a replay's run
  // writes no settings and no analytics.
  Services(engine::Context& context, const std::map<std::string, int32_t, std::less<>>& stored,
           uint64_t seed);
  // The services of a run, or nullptr, with the reason on stderr, when a path cannot be used.
  static std::unique_ptr<Services> Open(engine::Context& context, const Options& options,
                                        uint64_t seed);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  engine::SettingsStore settings;
  engine::Analytics analytics;
  engine::Haptics haptics;
  engine::Audio audio;

 private:
  void Preload(const std::map<std::string, int32_t, std::less<>>& stored);
  void MakeCurrent(uint64_t seed);

  engine::Context& context_;
};

}  // namespace app
