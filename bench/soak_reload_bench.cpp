// 1,000 reloads of the duel scene in one process, each after a short scripted duel, and the
// resident memory they leave behind: "rss_growth_kb" is the growth from the 100th reload to the
// 1,000th (the first ones warm up allocator pools and caches), "heap_growth_kb" the growth of
// the memory in use over the same reloads.
#include <cstdio>
#include <memory>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_runner.h"
#include "game/registration_list.h"

namespace {

constexpr int kReloads = 1000;
constexpr int kWarmUp = 100;
// A short duel: a start tap, then a tap every third of a second for four seconds.
constexpr int kDuelFrames = 240;
constexpr int kTapEvery = 20;

long ResidentKb() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes handed out by malloc and not freed: tells a leak from allocator slack.
long HeapInUseKb() {
  return static_cast<long>(mallinfo2().uordblks / 1024);
}

void PlayShortDuel(engine::SceneRunner& runner) {
  const glm::vec2 centre(540, 960);
  for (int f = 0; f < kDuelFrames; ++f) {
    runner.Frame(1.0f / 60, [&] {
      if (f % kTapEvery == 0)
        engine::Input::QueuePointer({engine::PointerEvent::Kind::Down, 0, centre});
      else if (f % kTapEvery == 1)
        engine::Input::QueuePointer({engine::PointerEvent::Kind::Up, 0, centre});
    });
  }
}

void BM_ReloadDuelScene(benchmark::State& state) {
  // A run of its own, as a start of the program is.
  engine::Context run;
  engine::ContextScope scope(run);
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  engine::Random::Seed(1);
  engine::SettingsStore settings;
  engine::Analytics analytics;
  engine::Haptics haptics;
  engine::SettingsStore::SetCurrent(&settings);
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics::SetCurrent(&haptics);
  Mirthwell::RegisterGameTypes();
  long warmKb = 0, endKb = 0, warmHeapKb = 0, endHeapKb = 0;
  for (auto _ : state) {
    engine::SceneRunner runner(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json", {});
    for (int i = 1; i <= kReloads; ++i) {
      PlayShortDuel(runner);
      runner.Reload();
      haptics.Take();
      if (i == kWarmUp) {
        warmKb = ResidentKb();
        warmHeapKb = HeapInUseKb();
      }
    }
    endKb = ResidentKb();
    endHeapKb = HeapInUseKb();
  }
  engine::Haptics::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::SettingsStore::SetCurrent(nullptr);
  state.counters["rss_at_100_kb"] = static_cast<double>(warmKb);
  state.counters["rss_growth_kb"] = static_cast<double>(endKb - warmKb);
  state.counters["heap_growth_kb"] = static_cast<double>(endHeapKb - warmHeapKb);
  state.counters["reloads"] = kReloads;
}
BENCHMARK(BM_ReloadDuelScene)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
