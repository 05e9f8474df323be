#include "app/window_mode.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/asset_dir.h"
#include "app/pause_control.h"
#include "app/pointer_tracker.h"
#include "app/run_loop.h"
#include "app/run_plan.h"
#include "app/run_setup.h"
#include "app/services.h"
#include "app/window_event_script.h"
#include "app/window_icon.h"
#include "engine/core/log.h"
#include "engine/platform/file_ops.h"
#include "engine/platform/haptics.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/gl/font_lookup.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/gl/png_file.h"
#include "engine/render/gl/renderer.h"

namespace app {
namespace {

// The rounded display face of the menus, or the plain one every Debian desktop has.
std::string GameFont() {
  return engine::FindFontFile({"Comfortaa", "DejaVu Sans"});
}

// `work` made to run on another thread as part of this run: what it logs goes where the run's
// lines go (the log is the one part of a run that is locked).
template <class Work>
auto InThisRun(Work work) {
  return [work, run = &engine::Context::Current()] {
    engine::ContextScope scope(*run);
    return work();
  };
}

// SDL, the window and its renderer, for as long as this lives.
class Display {
 public:
  // The open display, or nullptr with the reason on stderr. `whileOpening` runs on a worker
  // while SDL makes the window and its GL context (the longest wait of the start), with the
  // screen already set to the size the window will have, or to `screen` unless that is zero; it
  // has finished when this returns.
  static std::unique_ptr<Display> Open(const Options& o, glm::ivec2 screen,
                                       const std::function<void()>& whileOpening) {
    // Touches stay touches: no mouse events made up from them, nor the other way round.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The program's own handlers take SIGTERM, SIGINT and SIGHUP (app/quit_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The font lookup reads the system's font configuration while SDL opens the window.
    std::future<std::string> font = std::async(std::launch::async, InThisRun(GameFont));
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
      std::fprintf(stderr, "spinduel: cannot start SDL: %s\n", SDL_GetError());
      return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "spinduel: cannot open a window: %s\n", SDL_GetError());
      SDL_Quit();
      return nullptr;
    }
    // A screen given (a replay's) is what the game sees whatever the window: the window shows
    // it scaled down to fit the display.
    const bool screenGiven = screen != glm::ivec2(0);
    using Fit = engine::GlWindow::Fit;
    const engine::GlWindow::Placement placement = engine::GlWindow::Place(
        screenGiven ? screen : glm::ivec2(o.windowWidth, o.windowHeight),
        screenGiven ? Fit::Scaled : (o.windowGiven ? Fit::Exact : Fit::Portrait));
    const glm::ivec2 planned = screenGiven ? screen : placement.size;
    engine::Screen::SetSize(planned.x, planned.y);
    // Meanwhile this thread only logs.
    std::future<void> work = std::async(std::launch::async, InThisRun(whileOpening));
    std::unique_ptr<Display> display(new Display);
    try {
      display->window_ = std::make_unique<engine::GlWindow>("Spin Duel", placement, o.gl);
      const engine::RgbaImage icon = engine::DecodePng(kWindowIconPng, kWindowIconPngSize);
      display->window_->SetIcon(icon.rgba.data(), icon.width, icon.height);
      display->renderer_ = std::make_unique<engine::Renderer>(
          AssetDir(), font.get(), o.msaa.value_or(engine::Renderer::kDriverSamples));
    } catch (const engine::FontError& e) {
      work.get();
      std::fprintf(stderr, "spinduel: %s (install fonts-comfortaa or fonts-dejavu-core)\n",
                   e.what());
      return nullptr;
    } catch (const std::exception& e) {
      work.get();
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      return nullptr;
    }
    work.get();
    // Without a display SDL falls back to drawing off screen: fine for a screenshot or a timed
    // run, but an endless game nobody can see or stop is not what the player asked for.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && o.screenshot.empty() && !o.frames &&
        !o.seconds) {
      std::fprintf(stderr,
                   "spinduel: no display to open a window on (set DISPLAY, or run with "
                   "--headless)\n");
      return nullptr;
    }
    // A high-density display draws more pixels than the window has units: the game sees those,
    // as after any resize.
    const glm::ivec2 drawable = display->window_->DrawableSize();
    if (!screenGiven && drawable != planned)
      engine::Screen::SetSize(drawable.x, drawable.y);
    return display;
  }

  ~Display() {
    renderer_.reset();
    window_.reset();
    SDL_Quit();
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  const engine::GlWindow& window() const { return *window_; }

  // Draws the scene and shows it; with a path, also writes the frame to PNG (false when that
  // fails).
  bool Draw(engine::Scene& scene, const std::string& screenshot) {
    const glm::ivec2 drawable = window_->DrawableSize();
    // The screen the game lays out is the window's but while a replay is watched at its own.
    renderer_->Render(scene, drawable, {engine::Screen::width(), engine::Screen::height()});
    bool ok = true;
    if (!screenshot.empty()) {
      const int err =
          engine::WritePng(screenshot, drawable.x, drawable.y, renderer_->ReadPixels(drawable));
      if (err != 0) {
        std::fprintf(stderr, "spinduel: cannot write %s: %s\n", screenshot.c_str(),
                     engine::FileErrorText(screenshot, err).c_str());
        ok = false;
      }
    }
    window_->Swap();
    return ok;
  }

 private:
  Display() = default;
  std::unique_ptr<engine::GlWindow> window_;
  std::unique_ptr<engine::Renderer> renderer_;
};

// Window play keeps this many of its last replays.
constexpr int kReplaysKept = 20;

// Turns SDL's events into the platform's pointer and key events (pointers through the tracker,
// which also releases a press whose release never comes).
class EventPump {
 public:
  // While watching a replay the player's input is ignored, but for quitting. With a script, its
  // events join the system's and its touch screen is the one fingers are held on.
  EventPump(const engine::GlWindow& window, bool watching, std::optional<WindowEventScript> script)
      : window_(window), watching_(watching), script_(std::move(script)) {}

  // False once the player asked to quit.
  bool Poll() {
    ++frame_;
    if (script_)
      script_->PushDue(frame_, SDL_GetWindowID(window_.handle()));
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
      if (watching_ && e.type != SDL_QUIT && e.type != SDL_KEYDOWN)
        continue;
      switch (e.type) {
        case SDL_QUIT:
          keepGoing = false;
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat)
            break;
          if (watching_ && e.key.keysym.sym == SDLK_ESCAPE) {
            keepGoing = false;
          } else if (!watching_) {
            // Back leaves the duel for a panel: nothing stays held behind it.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
              pointers_.ReleaseAll();
            engine::Input::QueueKey(SDL_GetKeyName(e.key.keysym.sym));
          }
          break;
        case SDL_KEYUP:
          engine::Input::QueueKeyUp(SDL_GetKeyName(e.key.keysym.sym));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            const glm::vec2 at = FromWindow(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
              pointers_.MouseDown(at);
            else
              pointers_.MouseUp(at);
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID)
            pointers_.MouseMove(FromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
          Finger(e.tfinger);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            const glm::ivec2 d = window_.DrawableSize();
            engine::Screen::SetSize(d.x, d.y);
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                     e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            pointers_.ReleaseAll();
            focusLost_ = true;
          } else if (e.window.event == SDL_WINDOWEVENT_LEAVE &&
                     !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
            pointers_.ReleaseMouse();
          }
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (!controller_)
            controller_ = SDL_GameControllerOpen(e.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) ==
                                 e.cdevice.which) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
          }
          break;
        default:
          break;
      }
    }
    // A finger the system dropped without a release.
    pointers_.ReleaseVanished([this](int64_t touch, int64_t finger) {
      if (script_)
        return script_->Holds(touch, finger);
      const int n = SDL_GetNumTouchFingers(touch);
      for (int i = 0; i < n; ++i) {
        const SDL_Finger* f = SDL_GetTouchFinger(touch, i);
        if (f && f->id == finger)
          return true;
      }
      return false;
    });
    return keepGoing;
  }

  // Whether the window lost focus since the last call.
  bool TakeFocusLost() { return std::exchange(focusLost_, false); }

  // A short rumble per preset, stronger for heavier impacts.
  void Rumble(engine::HapticPreset preset) const {
    if (!controller_)
      return;
    struct Pulse {
      Uint16 low, high;
      Uint32 ms;
    };
    Pulse p{0x3000, 0xB000, 35};
    if (preset == engine::HapticPreset::MediumImpact)
      p = {0x8000, 0x8000, 60};
    else if (preset == engine::HapticPreset::HeavyImpact)
      p = {0xFFFF, 0xFFFF, 110};
    SDL_GameControllerRumble(controller_, p.low, p.high, p.ms);
  }

  ~EventPump() {
    if (controller_)
      SDL_GameControllerClose(controller_);
  }

 private:
  // Window coordinates (top left, window units) to drawable pixels from the lower left.
  glm::vec2 FromWindow(int x, int y) const {
    const glm::ivec2 w = window_.WindowSize();
    const glm::ivec2 d = window_.DrawableSize();
    const float sx = w.x > 0 ? static_cast<float>(d.x) / static_cast<float>(w.x) : 1;
    const float sy = w.y > 0 ? static_cast<float>(d.y) / static_cast<float>(w.y) : 1;
    return {static_cast<float>(x) * sx, static_cast<float>(w.y - y) * sy};
  }

  void Finger(const SDL_TouchFingerEvent& f) {
    const glm::ivec2 d = window_.DrawableSize();
    const glm::vec2 at(f.x * static_cast<float>(d.x), (1.0f - f.y) * static_cast<float>(d.y));
    if (f.type == SDL_FINGERDOWN)
      pointers_.FingerDown(f.touchId, f.fingerId, at);
    else if (f.type == SDL_FINGERUP)
      pointers_.FingerUp(f.touchId, f.fingerId, at);
    else
      pointers_.FingerMove(f.touchId, f.fingerId, at);
  }

  const engine::GlWindow& window_;
  const bool watching_;
  std::optional<WindowEventScript> script_;
  long frame_ = 0;
  PointerTracker pointers_{[](const engine::PointerEvent& e) { engine::Input::QueuePointer(e); }};
  SDL_GameController* controller_ = nullptr;
  bool focusLost_ = false;
};

// The replay window play keeps of its own. It is a convenience: when it cannot be made, that is
// one warning and the game plays unrecorded.
void OpenOwnRecord(RunSetup& run) {
  const std::string folder = ReplayFolder();
  if (folder.empty())
    return;
  try {
    run.config().record =
        StartRecord([&] { return NewReplay(folder, kReplaysKept, std::time(nullptr)); }, run.plan(),
                    run.stored());
  } catch (const std::runtime_error& e) {
    engine::Log::Warning("replay", std::string(e.what()) + "; this run is not recorded");
  }
}

}  // namespace

// The effects the build made from their recipes: installed beside the game's other files, or in
// the build folder; SPINDUEL_SOUNDS points elsewhere.
std::string SoundDir() {
  const char* sounds = std::getenv("SPINDUEL_SOUNDS");
  if (sounds && *sounds)
    return sounds;
  std::error_code ec;
  const std::string installed = AssetDir() + "/sounds";
  return std::filesystem::is_directory(installed, ec) ? installed : SPINDUEL_SOUND_DIR;
}

int RunWindow(const Options& o) {
  // Everything this run holds, current on this thread (and its loader's) until the run is over.
  engine::Context context;
  engine::ContextScope scope(context);
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  std::optional<RunPlan> plan = PlanRun(o);
  if (!plan)
    return 2;
  RunSetup run(context, o, std::move(*plan));
  if (!run.Open())
    return 2;
  std::optional<WindowEventScript> script;
  if (!o.windowEvents.empty()) {
    try {
      script = WindowEventScript::Load(o.windowEvents);
    } catch (const EventScriptError& e) {
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      return 2;
    }
  }
  Services& services = run.services();
  // Sound and the scene load while the window opens.
  bool loaded = false;
  std::unique_ptr<Display> display = Display::Open(o, run.plan().screen, [&] {
    // Without a device (a server, a machine without sound) this is one warning and a silent game.
    services.audio.Open(SoundDir());
    loaded = run.LoadScene();
  });
  if (!display)
    return 1;
  const bool watching = run.config().replay != nullptr;
  EventPump pump(display->window(), watching, std::move(script));
  engine::Haptics& haptics = services.haptics;
  haptics.SetBackend([&pump](engine::HapticPreset p) { pump.Rumble(p); });

  int status = 0;
  if (!loaded || !run.OpenOutputs()) {
    status = 2;
    services.settings.Flush();
  } else {
    if (run.plan().recordsByDefault)
      OpenOwnRecord(run);
    const bool screenshot = !o.screenshot.empty();
    RunConfig& config = run.config();
    config.beforeFrame = [&pump] { return pump.Poll(); };
    if (!watching)
      config.paused = &PauseControl::Paused;
    // A scripted or timed run is not a player who looked away: other windows taking the focus
    // must not stop it.
    const bool pauseOnFocusLoss =
        !screenshot && !o.autoplay && o.input.empty() && o.windowEvents.empty();
    config.afterFrame = [&](RunLoop& loop) {
      // The back buffer is gone after the swap, so the last frame is read before it.
      if (!display->Draw(loop.scene(), screenshot && loop.Done() ? o.screenshot : ""))
        status = 1;
      const bool focusLost = pump.TakeFocusLost() && pauseOnFocusLoss;
      return watching || PauseControl::AfterFrame(loop.scene(), focusLost);
    };
    RunLoop loop(run.runner(), std::move(config));
    loop.Run();
    if (loop.replayFailed())
      status = 2;
    if (loop.record() && !loop.record()->Finish()) {
      std::fprintf(stderr, "spinduel: cannot write %s\n", loop.record()->path().c_str());
      status = status ? status : 1;
    }
    if (loop.trace() && !loop.trace()->Finish()) {
      std::fprintf(stderr, "spinduel: cannot write %s\n", o.trace.c_str());
      status = status ? status : 1;
    }
    // Saved before the summary, so that its level is the one stored.
    if (!services.settings.Flush())
      status = status ? status : 1;
    engine::Json summary = loop.Summary(run.levelBefore(), services.settings.StoredInt("level", 1));
    summary["seed"] = run.plan().seed;
    std::cout << summary.dump() << std::endl;
  }
  run.EndScene();
  haptics.SetBackend({});
  return status;
}

}  // namespace app
