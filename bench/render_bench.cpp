// Window-mode costs at 540x960 (run on a display, or under xvfb-run with Mesa):
//   BM_BareClearSwap     a bare SDL2 + OpenGL loop that clears and swaps: the floor of any frame
//   BM_DuelFrame         one frame of the duel (game step, draw, swap), the autoplayer tapping
//   BM_FirstFrame        start of the program to its first presented frame (a fresh process)
//   BM_WindowDuelMemory  peak resident memory of a 60-second window-mode duel (a fresh process)
// CPU times are of the whole process, so the driver's own threads count too.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/autoplayer.h"
#include "app/duel_state.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/gl/renderer.h"
#include "engine/scene/scene_runner.h"
#include "game/game_types.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

void BM_BareClearSwap(benchmark::State& state) {
  engine::GlWindow window("bench", kWidth, kHeight);
  for (auto _ : state) {
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.Swap();
  }
  // It runs first: the process holds little more than the window and the driver yet.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_BareClearSwap)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_DuelFrame(benchmark::State& state) {
  engine::Random::Seed(1);
  engine::Time::Reset();
  engine::SettingsStore settings;
  engine::SettingsStore::SetCurrent(&settings);
  engine::Analytics analytics;
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics haptics;
  engine::Haptics::SetCurrent(&haptics);
  {
    engine::GlWindow window("bench", kWidth, kHeight);
    engine::Renderer renderer(std::string(SPINDUEL_SOURCE_DIR) + "/assets", SPINDUEL_FONT_FILE);
    const glm::ivec2 size = window.DrawableSize();
    engine::Screen::SetSize(size.x, size.y);
    Mirthwell::RegisterGameTypes();
    engine::SceneRunner runner(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json", {});
    auto autoplayer = std::make_unique<app::Autoplayer>();
    for (auto _ : state) {
      autoplayer->BeforeFrame(runner.scene());
      runner.Frame(1.0f / 60.0f);
      renderer.Render(runner.scene(), size);
      window.Swap();
      if (app::DuelFinishShown(runner.scene())) {
        state.PauseTiming();
        runner.Reload();
        autoplayer = std::make_unique<app::Autoplayer>();
        state.ResumeTiming();
      }
    }
  }
  engine::Haptics::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::SettingsStore::SetCurrent(nullptr);
}
BENCHMARK(BM_DuelFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Runs the program with `args` (settings, analytics and "$dir" for its files in a scratch folder)
// and returns its exit status; the child's peak memory is added to RUSAGE_CHILDREN.
int RunProgram(const std::string& args) {
  const std::string dir = "/tmp/spinduel-bench-" + std::to_string(getpid());
  const std::string command = std::string("dir=") + dir + " && mkdir -p " + dir + " && exec '" +
                              SPINDUEL_BIN + "' --settings " + dir + "/s.json --analytics " + dir +
                              "/a.jsonl --window 540x960 " + args + " > /dev/null";
  const int status = std::system(command.c_str());
  std::system(("rm -rf " + dir).c_str());
  return status;
}

void BM_FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    // One frame drawn and presented, then a clean exit: the whole run bounds the first frame.
    if (RunProgram("--frames 1") != 0)
      state.SkipWithError("the program failed");
  }
}
BENCHMARK(BM_FirstFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WindowDuelMemory(benchmark::State& state) {
  for (auto _ : state) {
    // Sixty seconds of game on the virtual clock: every frame drawn, nothing paced.
    if (RunProgram("--autoplay --seconds 60 --screenshot \"$dir/frame.png\"") != 0)
      state.SkipWithError("the program failed");
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WindowDuelMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
