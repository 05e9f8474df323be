// Sixty seconds of game time played by the autoplayer, without the trace (a duel that ends
// sooner is followed by the next, as the finish panel's button would), and the cost of one
// frame of it. "x_real_time" is game time per second of wall time: the speed-up over real time.
// BM_WinFrame holds the frame in which the player wins (its settings and analytics written to
// real files) against the duel's ordinary frames, its other hit frames and the shattered
// bottle's frames after it; BM_CostGrowth
// holds the cost of a game second in a duel of 1,920 s against one of 30 s (nobody can die in
// either), so work that grows with time shows.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "game/game_manager.h"
#include "game/registration_list.h"
#include "win_frames.h"

namespace {

constexpr double kDuelSeconds = 60;
constexpr float kFrameStep = 1.0f / 60;

// A fresh headless process as far as the game can tell: empty stores, seeded generator, clock
// at zero, the default portrait screen.
class HeadlessDuel {
 public:
  explicit HeadlessDuel(uint64_t seed, std::vector<engine::FieldOverride> overrides = {},
                        const std::string& settingsPath = "", const std::string& analyticsPath = "")
      : settings_(settingsPath.empty() ? std::make_unique<engine::SettingsStore>()
                                       : std::make_unique<engine::SettingsStore>(settingsPath)),
        analytics_(analyticsPath) {
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    engine::Random::Seed(seed);
    engine::SettingsStore::SetCurrent(settings_.get());
    engine::Analytics::SetCurrent(&analytics_);
    engine::Haptics::SetCurrent(&haptics_);
    Mirthwell::RegisterGameTypes();
    runner_ = std::make_unique<engine::SceneRunner>(
        std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json", std::move(overrides));
  }
  ~HeadlessDuel() {
    runner_.reset();
    engine::Haptics::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
    engine::SettingsStore::SetCurrent(nullptr);
  }

  // One frame; a duel whose finish panel shows is followed by the next when `reload` holds.
  void Frame(bool reload = true) {
    player_.BeforeFrame(runner_->scene());
    runner_->Frame(kFrameStep);
    haptics_.Take();
    if (reload && app::DuelFinishShown(runner_->scene())) {
      runner_->Reload();
      ++duels_;
    }
  }
  bool Over() const { return engine::Time::Now() >= kDuelSeconds - 1e-9; }
  int duels() const { return duels_; }

 private:
  // A run of its own: clock at zero, empty input, the default screen.
  engine::Context context_;
  engine::ContextScope scope_{context_};
  std::unique_ptr<engine::SettingsStore> settings_;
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

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Won duels of the autoplayer, each frame timed; the win frame is the one in which the game
// manager saw the finish. Its settings and analytics go to real files in a scratch folder, as
// a player's do. The win frame is held against the duel's frames before it ("ratio"), against
// its hit frames before it ("ratio_hit": frames in which a strike cost a bottle hit points, as
// the winning one does; their physics steps are those of two bottles meeting at speed, their
// sweeps and contacts), and against the shattered bottle's frames after it ("ratio_shattered":
// ten more bodies in the world, each physics step several times a duel step, in bare Bullet
// too); "next_frame_us" is the frame right after the win, the first step with the pieces in
// the world.
void BM_WinFrame(benchmark::State& state) {
  // Frames after the win, all before the finish panel shows (a second later).
  constexpr int kAfterFrames = 50;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("spinduel-bench-win-" + std::to_string(::getpid()));
  bench::WinFrames figures;
  std::vector<double> shatteredFrames, nextFrames, shatteredRatios;
  uint64_t seed = 1;
  for (auto _ : state) {
    std::filesystem::create_directories(dir);
    std::vector<double> before, hits, after;
    double win = -1;
    {
      HeadlessDuel duel(seed++, {}, (dir / "settings.json").string(),
                        (dir / "analytics.jsonl").string());
      for (int f = 0; f < 120 * 60 && static_cast<int>(after.size()) < kAfterFrames; ++f) {
        const int struck = bench::Strikes();
        const auto start = std::chrono::steady_clock::now();
        duel.Frame(false);
        const double took = SecondsSince(start);
        const GameManager* gm = GameManager::Instance();
        if (win > 0)
          after.push_back(took);
        else if (gm && gm->HasGameFinished())
          win = gm->PlayerWon() ? took : 0;
        else if (bench::Strikes() > struck)
          hits.push_back(took);
        else
          before.push_back(took);
        if (win == 0)
          break;  // lost: no win frame in this duel
      }
    }  // the duel and its settings store are gone, their writes done
    std::filesystem::remove_all(dir);
    if (after.empty() || !figures.Add(win, before, hits))
      continue;
    shatteredFrames.push_back(bench::Median(after) * 1e6);
    nextFrames.push_back(after.front() * 1e6);
    shatteredRatios.push_back(win / bench::Median(after));
  }
  figures.Report(state, "us", 1e6);
  state.counters["shattered_frame_us"] = bench::Median(shatteredFrames);
  state.counters["next_frame_us"] = bench::Median(nextFrames);
  state.counters["ratio_shattered"] = bench::Median(shatteredRatios);
}
BENCHMARK(BM_WinFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

// Milliseconds of wall time per second of game time, over a duel of `seconds`.
double CostPerGameSecond(double seconds) {
  std::vector<engine::FieldOverride> overrides;
  for (const char* bottle : {"Player/Bottle:PlayerController", "Bot/Bottle:BotController"})
    overrides.push_back(engine::ParseOverride(std::string(bottle) + ".maxHitPoints=1000000000"));
  HeadlessDuel duel(7, std::move(overrides));
  const auto start = std::chrono::steady_clock::now();
  while (engine::Time::Now() < seconds - 1e-9)
    duel.Frame(false);
  return SecondsSince(start) * 1e3 / engine::Time::Now();
}

void BM_CostGrowth(benchmark::State& state) {
  double shortDuel = 0, longDuel = 0;
  for (auto _ : state) {
    shortDuel = CostPerGameSecond(30);
    longDuel = CostPerGameSecond(1920);
  }
  state.counters["ms_per_s_30"] = shortDuel;
  state.counters["ms_per_s_1920"] = longDuel;
  state.counters["ratio"] = longDuel / shortDuel;
}
BENCHMARK(BM_CostGrowth)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
