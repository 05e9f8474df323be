// Window-mode costs at 540x960 (run on a display, or under xvfb-run with Mesa):
//   BM_BareClearSwap        a bare SDL2 + OpenGL loop that clears and swaps: the floor of any frame
//   BM_WholeDuel            whole autoplayed duels, load to finish panel, every frame drawn;
//                           "per_frame" is the process's CPU per frame, "step_us" and "draw_us" the
//                           main thread's CPU per frame in the game's step and in the draw calls
//   BM_EngineFrame          the engine's own main-thread CPU per frame over whole autoplayed duels,
//                           with OpenGL answered by no-op stubs once the renderer stands, so the
//                           driver's time (Mesa's, on this thread and its own) is left out;
//                           "engine_us" = "step_us" (the frame's game and physics) + "draw_us"
//                           (walking the scene and making the draw calls), "gl_calls" per frame,
//                           "slowest_frame_us" the slowest frame's wall time and
//                           "faces_baked_in_frame" the font faces rasterised while drawing, both
//                           after each duel's first frame
//   BM_WindowWinFrame       the frame of the win as the player meets it: won autoplayed duels drawn
//                           in the window, each frame's wall time from its step to its swap; the
//                           win frame against the duel's ordinary frames ("ratio") and its hit
//                           frames ("ratio_hit"), settings and analytics written to real files
//   BM_FirstFrameInProcess  font lookup, window, renderer, sound, scene, one frame drawn and
//                           presented, in this process, each part timed
//   BM_FirstFrame           exec to the first presented frame: the game and the bare program
//                           bench/bare_first_frame in turn, fresh processes, and their ratio;
//                           also exec to exit of both
//   BM_WindowDuelMemory     peak resident memory of a 60-second window-mode duel (a fresh process)
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/autoplayer.h"
#include "app/duel_state.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/render/gl/font_lookup.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/gl/renderer.h"
#include "engine/scene/scene_runner.h"
#include "game/game_manager.h"
#include "game/registration_list.h"
#include "win_frames.h"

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

// Services as a fresh run has them: empty stores, the generator seeded.
struct Services {
  Services() {
    engine::SettingsStore::SetCurrent(&settings);
    engine::Analytics::SetCurrent(&analytics);
    engine::Haptics::SetCurrent(&haptics);
    Mirthwell::RegisterGameTypes();
  }
  ~Services() {
    engine::Haptics::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
    engine::SettingsStore::SetCurrent(nullptr);
  }
  // A run of its own: clock at zero, empty input, the default screen.
  engine::Context context;
  engine::ContextScope scope{context};
  engine::SettingsStore settings;
  engine::Analytics analytics;
  engine::Haptics haptics;
};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const std::string kDuelScene = std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json";
// A duel that has not finished by then stops there.
constexpr int kMaxDuelFrames = 120 * 60;

// A window and renderer for whole duels, and the main thread's CPU per frame in the game's step
// and in drawing, summed over the frames run.
struct DuelWindow {
  DuelWindow()
      : window("bench", kWidth, kHeight),
        renderer(std::string(SPINDUEL_SOURCE_DIR) + "/assets",
                 engine::FindFontFile({"Comfortaa", "DejaVu Sans"})),
        size(window.DrawableSize()) {
    engine::Screen::SetSize(size.x, size.y);
  }
  static std::unique_ptr<engine::SceneRunner> NewDuel(uint64_t seed) {
    engine::Random::Seed(seed);
    // Each duel starts at time zero.
    engine::Context::Current().clock = {};
    return std::make_unique<engine::SceneRunner>(kDuelScene, std::vector<engine::FieldOverride>{});
  }
  // The autoplayer's touch, the frame and its drawing, the last two timed.
  void Frame(engine::SceneRunner& runner, app::Autoplayer& autoplayer) {
    autoplayer.BeforeFrame(runner.scene());
    const double t0 = ThreadSeconds();
    const auto wall = std::chrono::steady_clock::now();
    runner.Frame(1.0f / 60.0f);
    const double t1 = ThreadSeconds();
    renderer.Render(runner.scene(), size);
    stepSeconds += t1 - t0;
    drawSeconds += ThreadSeconds() - t1;
    slowestSeconds =
        std::max(slowestSeconds,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    ++frames;
  }
  void Report(benchmark::State& state) const {
    const double n = static_cast<double>(std::max(frames, 1L));
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["step_us"] = stepSeconds / n * 1e6;
    state.counters["draw_us"] = drawSeconds / n * 1e6;
    state.counters["slowest_frame_us"] = slowestSeconds * 1e6;
    state.counters["faces_baked_in_frame"] = renderer.FontFacesBakedInPlace() - bakesBefore;
  }

  engine::GlWindow window;
  engine::Renderer renderer;
  glm::ivec2 size;
  long frames = 0;
  double stepSeconds = 0, drawSeconds = 0;
  double slowestSeconds = 0;  // wall clock: a face waited for on a worker counts too
  int bakesBefore = 0;        // faces the uncounted first frames made
};

void BM_WholeDuel(benchmark::State& state) {
  Services services;
  DuelWindow duel;
  uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto runner = DuelWindow::NewDuel(seed++);
    app::Autoplayer autoplayer;
    state.ResumeTiming();
    for (int f = 0; f < kMaxDuelFrames && !app::DuelFinishShown(runner->scene()); ++f) {
      duel.Frame(*runner, autoplayer);
      duel.window.Swap();
      services.haptics.Take();
    }
    state.PauseTiming();
    runner.reset();
    state.ResumeTiming();
  }
  duel.Report(state);
  state.counters["frame_ms"] =
      benchmark::Counter(static_cast<double>(duel.frames) * 1e-3,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeDuel)->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// OpenGL calls that answer at once: libepoxy dispatches through one pointer per function, so
// the bench points them at stubs that only count, and points them back afterwards. Names made
// by the stubs are fresh numbers, so caches keyed on them behave as with a driver.
long gGlCalls = 0;
GLuint gNextName = 1;

template <typename F>
struct GlStub;
template <typename R, typename... A>
struct GlStub<R(EPOXY_CALLSPEC*)(A...)> {
  static R EPOXY_CALLSPEC Call(A...) {
    ++gGlCalls;
    if constexpr (!std::is_void_v<R>)
      return R{};
  }
};
template <>
struct GlStub<void(EPOXY_CALLSPEC*)(GLsizei, GLuint*)> {  // glGen*
  static void EPOXY_CALLSPEC Call(GLsizei n, GLuint* names) {
    ++gGlCalls;
    for (GLsizei i = 0; i < n; ++i)
      names[i] = gNextName++;
  }
};

// One name per line, so a stub added or dropped is one line of the diff.
// clang-format off
#define SPINDUEL_STUBBED_GL(X)  \
  X(ActiveTexture)              \
  X(BindBuffer)                 \
  X(BindFramebuffer)            \
  X(BindRenderbuffer)           \
  X(BindTexture)                \
  X(BindVertexArray)            \
  X(BlendFunc)                  \
  X(BlitFramebuffer)            \
  X(BufferData)                 \
  X(BufferSubData)              \
  X(Clear)                      \
  X(ClearColor)                 \
  X(CullFace)                   \
  X(DeleteBuffers)              \
  X(DeleteFramebuffers)         \
  X(DeleteRenderbuffers)        \
  X(DeleteTextures)             \
  X(DeleteVertexArrays)         \
  X(DepthFunc)                  \
  X(DepthMask)                  \
  X(Disable)                    \
  X(DrawArrays)                 \
  X(DrawElements)               \
  X(Enable)                     \
  X(EnableVertexAttribArray)    \
  X(FramebufferRenderbuffer)    \
  X(FramebufferTexture2D)       \
  X(FrontFace)                  \
  X(GenBuffers)                 \
  X(GenFramebuffers)            \
  X(GenRenderbuffers)           \
  X(GenTextures)                \
  X(GenVertexArrays)            \
  X(GetError)                   \
  X(GetUniformLocation)         \
  X(PixelStorei)                \
  X(RenderbufferStorage)        \
  X(TexImage2D)                 \
  X(TexParameteri)              \
  X(TexSubImage2D)              \
  X(Uniform1f)                  \
  X(Uniform1i)                  \
  X(Uniform2fv)                 \
  X(Uniform3fv)                 \
  X(Uniform4fv)                 \
  X(UniformMatrix3fv)           \
  X(UniformMatrix4fv)           \
  X(UseProgram)                 \
  X(VertexAttribPointer)        \
  X(Viewport)
// clang-format on

class StubbedGl {
 public:
  StubbedGl() {
#define SPINDUEL_STUB(name)     \
  saved_.name = epoxy_gl##name; \
  epoxy_gl##name = &GlStub<decltype(epoxy_gl##name)>::Call;
    SPINDUEL_STUBBED_GL(SPINDUEL_STUB)
#undef SPINDUEL_STUB
  }
  ~StubbedGl() {
#define SPINDUEL_RESTORE(name) epoxy_gl##name = saved_.name;
    SPINDUEL_STUBBED_GL(SPINDUEL_RESTORE)
#undef SPINDUEL_RESTORE
  }
  StubbedGl(const StubbedGl&) = delete;
  StubbedGl& operator=(const StubbedGl&) = delete;

 private:
  struct {
#define SPINDUEL_SLOT(name) decltype(epoxy_gl##name) name;
    SPINDUEL_STUBBED_GL(SPINDUEL_SLOT)
#undef SPINDUEL_SLOT
  } saved_{};
};

// Each duel's first frame is drawn for real before the stubs go in (meshes, font faces and
// targets exist by then, as in a running window); its load and that frame are not counted.
void BM_EngineFrame(benchmark::State& state) {
  Services services;
  DuelWindow duel;
  uint64_t seed = 1;
  gGlCalls = 0;
  for (auto _ : state) {
    auto runner = DuelWindow::NewDuel(seed++);
    app::Autoplayer autoplayer;
    const int bakesAtStart = duel.renderer.FontFacesBakedInPlace();
    autoplayer.BeforeFrame(runner->scene());
    runner->Frame(1.0f / 60.0f);
    duel.renderer.Render(runner->scene(), duel.size);
    duel.window.Swap();
    duel.bakesBefore += duel.renderer.FontFacesBakedInPlace() - bakesAtStart;
    {
      const StubbedGl stubs;
      for (int f = 1; f < kMaxDuelFrames && !app::DuelFinishShown(runner->scene()); ++f) {
        duel.Frame(*runner, autoplayer);
        services.haptics.Take();
      }
    }
    runner.reset();
  }
  duel.Report(state);
  const double n = static_cast<double>(std::max(duel.frames, 1L));
  state.counters["engine_us"] = (duel.stepSeconds + duel.drawSeconds) / n * 1e6;
  state.counters["gl_calls"] = static_cast<double>(gGlCalls) / n;
}
BENCHMARK(BM_EngineFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WindowWinFrame(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("spinduel-bench-window-win-" + std::to_string(::getpid()));
  Services services;
  DuelWindow duel;
  bench::WinFrames figures;
  uint64_t seed = 1;
  for (auto _ : state) {
    std::filesystem::create_directories(dir);
    std::vector<double> before, hits;
    double win = -1;
    {
      engine::SettingsStore settings((dir / "settings.json").string());
      engine::Analytics analytics((dir / "analytics.jsonl").string());
      engine::SettingsStore::SetCurrent(&settings);
      engine::Analytics::SetCurrent(&analytics);
      auto runner = DuelWindow::NewDuel(seed++);
      app::Autoplayer autoplayer;
      for (int f = 0; f < kMaxDuelFrames && win < 0; ++f) {
        const int struck = bench::Strikes();
        const auto start = std::chrono::steady_clock::now();
        autoplayer.BeforeFrame(runner->scene());
        runner->Frame(1.0f / 60.0f);
        duel.renderer.Render(runner->scene(), duel.size);
        duel.window.Swap();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        services.haptics.Take();
        const GameManager* gm = GameManager::Instance();
        if (gm && gm->HasGameFinished())
          win = gm->PlayerWon() ? took : 0;
        else if (f == 0)
          continue;  // the first frame bakes and uploads what later frames reuse
        else
          (bench::Strikes() > struck ? hits : before).push_back(took);
      }
      runner.reset();
      engine::SettingsStore::SetCurrent(&services.settings);
      engine::Analytics::SetCurrent(&services.analytics);
    }
    std::filesystem::remove_all(dir);
    figures.Add(win, before, hits);
  }
  figures.Report(state, "ms", 1e3);
}
BENCHMARK(BM_WindowWinFrame)->Iterations(12)->UseRealTime()->Unit(benchmark::kMillisecond);

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The window program's start in its order, each part timed (medians, in ms): the font lookup,
// the window and its context, the renderer (shaders, font atlas), the sound device and clips,
// the scene, and the first frame drawn and presented.
void BM_FirstFrameInProcess(benchmark::State& state) {
  Services services;
  std::map<std::string, std::vector<double>> parts;
  int bakedInFrame = 0;
  for (auto _ : state) {
    engine::Random::Seed(1);
    engine::Context::Current().clock = {};
    double t = WallSeconds();
    auto lap = [&](const char* part) {
      const double now = WallSeconds();
      parts[part].push_back((now - t) * 1e3);
      t = now;
    };
    const std::string font = engine::FindFontFile({"Comfortaa", "DejaVu Sans"});
    lap("font_lookup_ms");
    engine::GlWindow window("bench", kWidth, kHeight);
    lap("window_ms");
    engine::Renderer renderer(std::string(SPINDUEL_SOURCE_DIR) + "/assets", font);
    lap("renderer_ms");
    engine::Audio audio;
    audio.Open(SPINDUEL_SOUND_DIR);
    lap("audio_ms");
    const glm::ivec2 size = window.DrawableSize();
    engine::Screen::SetSize(size.x, size.y);
    engine::SceneRunner runner(kDuelScene, {});
    lap("scene_ms");
    runner.Frame(1.0f / 60.0f);
    renderer.Render(runner.scene(), size);
    window.Swap();
    glFinish();
    lap("frame_ms");
    bakedInFrame += renderer.FontFacesBakedInPlace();
  }
  for (auto& [name, times] : parts) {
    std::sort(times.begin(), times.end());
    state.counters[name] = times[times.size() / 2];
  }
  // Faces the first frame rasterised itself instead of finding them baking on a worker.
  state.counters["faces_baked_in_frame"] =
      benchmark::Counter(bakedInFrame, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstFrameInProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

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

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs `command` in a shell and times, in ms, its first output (each program prints once its
// first frame is presented: the game its summary line, the bare program one line) and its exit.
struct RunTimes {
  double firstOutput = 0, exit = 0;
  bool ok = false;
};
RunTimes TimeRun(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  FILE* out = popen(command.c_str(), "r");
  if (!out)
    return {};
  RunTimes t;
  const int first = std::fgetc(out);
  t.firstOutput = Seconds(start) * 1e3;
  while (std::fgetc(out) != EOF) {
  }
  const int status = pclose(out);
  t.exit = Seconds(start) * 1e3;
  t.ok = first != EOF && status == 0;
  return t;
}

// The game and the bare program in turn, so both meet the same load on the machine; the
// scratch folder is made beforehand, so each timing holds one shell and one program. "ratio" is
// exec to the first presented frame (both programs print right after it); "exit_ratio" is the
// whole process, which also counts each one's shutdown.
void BM_FirstFrame(benchmark::State& state) {
  const std::string dir = "/tmp/spinduel-bench-first-" + std::to_string(getpid());
  std::system(("mkdir -p " + dir).c_str());
  // One frame drawn and presented, then a clean exit.
  const std::string gameCommand = std::string("exec '") + SPINDUEL_BIN + "' --settings " + dir +
                                  "/s.json --analytics " + dir +
                                  "/a.jsonl --window 540x960 --frames 1 2> /dev/null";
  const std::string bareCommand = std::string("exec '") + BARE_BIN + "' 2> /dev/null";
  std::vector<double> game, bare, gameExit, bareExit;
  bool gameFirst = true;
  for (auto _ : state) {
    gameFirst = !gameFirst;
    for (int turn = 0; turn < 2; ++turn) {
      const bool gameTurn = (turn == 0) == gameFirst;
      const RunTimes t = TimeRun(gameTurn ? gameCommand : bareCommand);
      if (!t.ok)
        state.SkipWithError("a program failed");
      (gameTurn ? game : bare).push_back(t.firstOutput);
      (gameTurn ? gameExit : bareExit).push_back(t.exit);
    }
  }
  std::system(("rm -rf " + dir).c_str());
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  auto ratio = [&](const std::vector<double>& a, const std::vector<double>& b) {
    return median(b) > 0 ? median(a) / median(b) : 0;
  };
  state.counters["game_ms"] = median(game);
  state.counters["bare_ms"] = median(bare);
  state.counters["ratio"] = ratio(game, bare);
  state.counters["game_exit_ms"] = median(gameExit);
  state.counters["bare_exit_ms"] = median(bareExit);
  state.counters["exit_ratio"] = ratio(gameExit, bareExit);
}
BENCHMARK(BM_FirstFrame)->Iterations(21)->UseRealTime()->Unit(benchmark::kMillisecond);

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
