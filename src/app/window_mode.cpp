#include "app/window_mode.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/autoplayer.h"
#include "app/duel_state.h"
#include "app/headless.h"
#include "app/services.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/touch_script.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/gl/png_file.h"
#include "engine/render/gl/renderer.h"
#include "engine/scene/scene_runner.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

std::string AssetDir() {
  const char* assets = std::getenv("SPINDUEL_ASSETS");
  return assets && *assets ? assets : SPINDUEL_ASSET_DIR;
}

// Turns SDL's events into the platform's pointer and key events. Mouse button 1 is pointer 0;
// each finger gets the smallest free id from 1 up for as long as it touches.
class EventPump {
 public:
  explicit EventPump(const engine::GlWindow& window) : window_(window) {}

  // False once the player asked to quit.
  bool Poll() {
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          keepGoing = false;
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat)
            break;
          if (e.key.keysym.sym == SDLK_ESCAPE)
            keepGoing = false;
          else
            engine::Input::QueueKey(SDL_GetKeyName(e.key.keysym.sym));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
            Queue(mouseHeld_ ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Up, 0,
                  FromWindow(e.button.x, e.button.y));
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID && mouseHeld_)
            Queue(engine::PointerEvent::Kind::Drag, 0, FromWindow(e.motion.x, e.motion.y));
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
    return keepGoing;
  }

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
    auto it = fingers_.find(f.fingerId);
    if (f.type == SDL_FINGERDOWN) {
      int id = 1;
      for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [finger, used] : fingers_)
          taken = taken || used == id;
        if (!taken)
          break;
      }
      fingers_[f.fingerId] = id;
      Queue(engine::PointerEvent::Kind::Down, id, at);
    } else if (it != fingers_.end()) {
      const bool up = f.type == SDL_FINGERUP;
      Queue(up ? engine::PointerEvent::Kind::Up : engine::PointerEvent::Kind::Drag, it->second, at);
      if (up)
        fingers_.erase(it);
    }
  }

  static void Queue(engine::PointerEvent::Kind kind, int id, glm::vec2 at) {
    engine::PointerEvent event;
    event.kind = kind;
    event.pointerId = id;
    event.position = at;
    engine::Input::QueuePointer(event);
  }

  const engine::GlWindow& window_;
  bool mouseHeld_ = false;
  std::map<SDL_FingerID, int> fingers_;
  SDL_GameController* controller_ = nullptr;
};

}  // namespace

int RunWindow(const Options& o) {
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  engine::Random::Seed(o.seed);
  engine::Time::Reset();
  const std::unique_ptr<Services> services = Services::Open(o);
  if (!services)
    return 2;

  // Touches stay touches: no mouse events made up from them, nor the other way round.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "spinduel: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  std::unique_ptr<engine::GlWindow> window;
  std::unique_ptr<engine::Renderer> renderer;
  try {
    window = std::make_unique<engine::GlWindow>("Spin Duel", o.windowWidth, o.windowHeight);
    renderer = std::make_unique<engine::Renderer>(AssetDir(), SPINDUEL_FONT_FILE);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    renderer.reset();
    window.reset();
    SDL_Quit();
    return 1;
  }
  // Without a display SDL falls back to drawing off screen: fine for a screenshot or a timed run,
  // but an endless game nobody can see or stop is not what the player asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && o.screenshot.empty() && !o.frames &&
      !o.seconds) {
    std::fprintf(stderr,
                 "spinduel: no display to open a window on (set DISPLAY, or run with "
                 "--headless)\n");
    renderer.reset();
    window.reset();
    SDL_Quit();
    return 1;
  }
  glm::ivec2 drawable = window->DrawableSize();
  engine::Screen::SetSize(drawable.x, drawable.y);

  engine::SettingsStore& settings = services->settings;
  engine::Haptics& haptics = services->haptics;
  EventPump pump(*window);
  haptics.SetBackend([&pump](engine::HapticPreset p) { pump.Rumble(p); });

  int status = 0;
  std::unique_ptr<engine::SceneRunner> runner = StartScene(o);
  if (!runner)
    status = 2;

  std::optional<engine::TouchScript> touches;
  if (runner && !o.input.empty()) {
    try {
      touches = engine::TouchScript::Load(o.input);
    } catch (const engine::TouchScriptError& e) {
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      status = 2;
      runner.reset();
    }
  }
  std::unique_ptr<Autoplayer> autoplayer;
  if (o.autoplay)
    autoplayer = std::make_unique<Autoplayer>();
  // A screenshot is of a given frame, so it runs on the virtual clock, unpaced, like headless.
  const bool virtualClock = !o.screenshot.empty();
  const bool openEnded = !o.untilFinished && !o.seconds;
  const long frameLimit = o.frames ? *o.frames : (virtualClock && openEnded ? 1 : -1);
  long frames = 0;
  auto done = [&] {
    return (frameLimit >= 0 && frames >= frameLimit) ||
           (o.seconds && engine::Time::Now() >= *o.seconds - 1e-9) ||
           (o.untilFinished && DuelFinishShown(runner->scene()));
  };
  auto last = Clock::now();
  auto deadline = last;
  while (runner && !done() && pump.Poll()) {
    const int fps = engine::Time::TargetFrameRate() > 0 ? engine::Time::TargetFrameRate() : 60;
    const auto now = Clock::now();
    const float real = std::chrono::duration<float>(now - last).count();
    last = now;
    if (autoplayer)
      autoplayer->BeforeFrame(runner->scene());
    runner->Frame(virtualClock || frames == 0 ? 1.0f / static_cast<float>(fps) : real, [&] {
      if (touches)
        touches->QueueDue(engine::Time::Now());
    });
    ++frames;

    drawable = window->DrawableSize();
    renderer->Render(runner->scene(), drawable);
    // The back buffer is gone after the swap, so the last frame is read before it.
    if (virtualClock && done() &&
        !engine::WritePng(o.screenshot, drawable.x, drawable.y, renderer->ReadPixels(drawable))) {
      std::fprintf(stderr, "spinduel: cannot write %s\n", o.screenshot.c_str());
      status = 1;
    }
    window->Swap();
    if (!virtualClock) {
      // Pace to the target: sleep to the next tick, and never try to catch up after a stall.
      deadline += std::chrono::microseconds(1000000 / fps);
      const auto after = Clock::now();
      if (deadline < after)
        deadline = after;
      else
        std::this_thread::sleep_until(deadline);
    }
  }

  if (!settings.Flush())
    status = status ? status : 1;
  runner.reset();
  haptics.SetBackend({});
  renderer.reset();
  window.reset();
  SDL_Quit();
  return status;
}

}  // namespace app
