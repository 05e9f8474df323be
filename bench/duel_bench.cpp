// Sixty seconds of game time played by the autoplayer, without the trace (a duel that ends
// sooner is followed by the next, as the finish panel's button would), and the cost of one
// frame of it. "x_real_time" is game time per second of wall time: the speed-up over real time.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/autoplayer.h"
#include "app/duel_state.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_runner.h"
#include "game/game_types.h"

namespace {

constexpr double kDuelSeconds = 60;
constexpr float kFrameStep = 1.0f / 60;

// A fresh headless process as far as the game can tell: empty stores, seeded generator, clock
// at zero, the default portrait screen.
class HeadlessDuel {
 public:
  explicit HeadlessDuel(uint64_t seed) {
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    engine::Random::Seed(seed);
    engine::Screen::SetSize(1080, 1920);
    engine::Time::Reset();
    engine::Input::Reset();
    engine::SettingsStore::SetCurrent(&settings_);
    engine::Analytics::SetCurrent(&analytics_);
    engine::Haptics::SetCurrent(&haptics_);
    Mirthwell::RegisterGameTypes();
    runner_ = std::make_unique<engine::SceneRunner>(
        std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json",
        std::vector<engine::FieldOverride>{});
  }
  ~HeadlessDuel() {
    runner_.reset();
    engine::Haptics::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
    engine::SettingsStore::SetCurrent(nullptr);
  }

  void Frame() {
    player_.BeforeFrame(runner_->scene());
    runner_->Frame(kFrameStep);
    haptics_.Take();
    if (app::DuelFinishShown(runner_->scene())) {
      runner_->Reload();
      ++duels_;
    }
  }
  bool Over() const { return engine::Time::Now() >= kDuelSeconds - 1e-9; }
  int duels() const { return duels_; }

 private:
  engine::SettingsStore settings_;
  engine::Analytics analytics_;
  engine::Haptics haptics_;
  app::Autoplayer player_;
  std::unique_ptr<engine::SceneRunner> runner_;
  int duels_ = 1;
};

// From loading the scene to 60 s of game time.
void BM_AutoplayedDuel(benchmark::State& state) {
  double gameSeconds = 0;
  long duels = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    HeadlessDuel duel(seed++);
    while (!duel.Over())
      duel.Frame();
    gameSeconds += engine::Time::Now();
    duels += duel.duels();
  }
  state.counters["x_real_time"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["duels"] =
      benchmark::Counter(static_cast<double>(duels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutoplayedDuel)->Unit(benchmark::kMillisecond);

// One frame of a running duel; a duel that ends is replaced by the next, outside the timing.
void BM_DuelFrame(benchmark::State& state) {
  uint64_t seed = 1;
  auto duel = std::make_unique<HeadlessDuel>(seed);
  for (auto _ : state) {
    duel->Frame();
    if (duel->Over()) {  // a fresh start now and then, so the frames are those of a duel
      state.PauseTiming();
      duel.reset();
      duel = std::make_unique<HeadlessDuel>(++seed);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_DuelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
