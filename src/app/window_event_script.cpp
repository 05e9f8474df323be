#include "app/window_event_script.h"

#include <charconv>
#include <cmath>

#include "engine/core/message_text.h"
#include "engine/platform/file_ops.h"
#include "engine/platform/script_lines.h"

namespace app {
namespace {

// A script is typed for a test; anything bigger is a mistake, not a script.
constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;

template <class Number>
bool ParseNumber(std::string_view token, Number& out) {
  const char* end = token.data() + token.size();
  auto [ptr, ec] = std::from_chars(token.data(), end, out);
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(out))
      return false;
  }
  return ec == std::errc() && ptr == end;
}

}  // namespace

WindowEventScript WindowEventScript::Parse(std::string_view text, const std::string& name) {
  WindowEventScript script;
  long lastFrame = 1;
  for (const engine::ScriptLine& line : engine::ScriptLines(text)) {
    const auto fail = [&](const std::string& what) {
      return EventScriptError(name + ":" + std::to_string(line.number) + ": " + what);
    };
    const auto shown = [](std::string_view token) {
      return engine::QuoteForMessage(engine::ShortenForMessage(token));
    };
    if (line.hasNul)
      throw fail("NUL byte in the line");
    const std::vector<std::string_view>& t = line.words;
    Event e;
    if (!ParseNumber(t[0], e.frame) || e.frame < lastFrame)
      throw fail("frame " + shown(t[0]) + " is not a whole number from " +
                 std::to_string(lastFrame) + " up");
    lastFrame = e.frame;
    const std::string what = t.size() >= 3 ? std::string(t[1]) + " " + std::string(t[2]) : "";
    const auto point = [&] {
      if (t.size() < 5 || !ParseNumber(t[3], e.x) || !ParseNumber(t[4], e.y))
        throw fail("expected X Y after " + shown(what));
    };
    const auto finger = [&](std::size_t at) {
      if (t.size() > at && !ParseNumber(t[at], e.finger))
        throw fail("finger " + shown(t[at]) + " is not a whole number");
    };
    std::size_t used = 0;
    if (what == "finger down" || what == "finger move" || what == "finger up") {
      e.kind = what == "finger down"   ? Event::Kind::FingerDown
               : what == "finger move" ? Event::Kind::FingerMove
                                       : Event::Kind::FingerUp;
      point();
      finger(5);
      used = t.size() > 5 ? 6 : 5;
    } else if (what == "finger drop") {
      e.kind = Event::Kind::FingerDrop;
      if (t.size() < 4)
        throw fail("expected the finger after \"finger drop\"");
      finger(3);
      used = 4;
    } else if (what == "mouse down" || what == "mouse move" || what == "mouse up") {
      e.kind = Event::Kind::Mouse;
      e.mouseType = what == "mouse down"   ? SDL_MOUSEBUTTONDOWN
                    : what == "mouse move" ? SDL_MOUSEMOTION
                                           : SDL_MOUSEBUTTONUP;
      point();
      e.emulated = t.size() > 5 && t[5] == "touch";
      used = e.emulated ? 6 : 5;
    } else if (what == "focus lost") {
      e.kind = Event::Kind::FocusLost;
      used = 3;
    } else {
      throw fail("unknown event " + shown(what.empty() ? t.back() : what));
    }
    if (t.size() > used)
      throw fail("unexpected " + shown(t[used]));
    script.events_.push_back(e);
  }
  return script;
}

WindowEventScript WindowEventScript::Load(const std::string& path) {
  std::string text;
  if (const int err = engine::FileOps::Posix().ReadFile(path, kMaxFileSize, text); err != 0)
    throw EventScriptError(path +
                           ": cannot read: " + engine::FileErrorText(path, err, kMaxFileSize));
  return Parse(text, path);
}

void WindowEventScript::PushDue(long frame, Uint32 windowId) {
  for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
    const Event& e = events_[next_];
    SDL_Event s{};
    switch (e.kind) {
      case Event::Kind::FingerDown:
      case Event::Kind::FingerMove:
      case Event::Kind::FingerUp:
        s.type = e.kind == Event::Kind::FingerDown   ? SDL_FINGERDOWN
                 : e.kind == Event::Kind::FingerMove ? SDL_FINGERMOTION
                                                     : SDL_FINGERUP;
        s.tfinger = {s.type, SDL_GetTicks(), kTouchId, e.finger, e.x, e.y, 0, 0, 1, windowId};
        if (e.kind == Event::Kind::FingerDown)
          held_.insert(e.finger);
        else if (e.kind == Event::Kind::FingerUp)
          held_.erase(e.finger);
        break;
      case Event::Kind::FingerDrop:
        held_.erase(e.finger);
        continue;
      case Event::Kind::Mouse: {
        const Uint32 which = e.emulated ? SDL_TOUCH_MOUSEID : 0;
        const int x = static_cast<int>(e.x), y = static_cast<int>(e.y);
        if (e.mouseType == SDL_MOUSEMOTION) {
          s.motion = {e.mouseType, SDL_GetTicks(), windowId, which, 0, x, y, 0, 0};
        } else {
          s.button = {
              e.mouseType,
              SDL_GetTicks(),
              windowId,
              which,
              SDL_BUTTON_LEFT,
              static_cast<Uint8>(e.mouseType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED),
              1,
              0,
              x,
              y};
        }
        break;
      }
      case Event::Kind::FocusLost:
        s.type = SDL_WINDOWEVENT;
        s.window.timestamp = SDL_GetTicks();
        s.window.windowID = windowId;
        s.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        break;
    }
    SDL_PushEvent(&s);
  }
}

bool WindowEventScript::Holds(int64_t touch, int64_t finger) const {
  return touch == kTouchId && held_.contains(finger);
}

}  // namespace app
