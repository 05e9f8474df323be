#include "engine/platform/touch_script.h"

#include "engine/core/message_text.h"
#include "engine/platform/file_ops.h"
#include "engine/platform/script_lines.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// Frame times add up in single precision; a hair of slack keeps an event written at a frame's
// time in that frame.
constexpr double kTimeSlack = 1e-6;

std::string Shown(std::string_view token) {
  return QuoteForMessage(ShortenForMessage(token));
}

// The whole token must be used up, so "1.5s" fails. from_chars also accepts "inf" and "nan", which
// isfinite() refuses.
bool ParseNumber(std::string_view token, double& out) {
  const char* end = token.data() + token.size();
  auto [ptr, ec] = std::from_chars(token.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

TouchScript TouchScript::Parse(std::string_view text, const std::string& name) {
  TouchScript script;
  double lastTime = 0;
  for (const ScriptLine& line : ScriptLines(text)) {
    const int lineNumber = line.number;
    auto fail = [&](const std::string& what) {
      return TouchScriptError(name + ":" + std::to_string(lineNumber) + ": " + what);
    };
    if (line.hasNul)
      throw fail("NUL byte in the line");
    const std::vector<std::string_view>& t = line.words;

    Event e;
    e.line = lineNumber;
    if (!ParseNumber(t[0], e.time))
      throw fail("time " + Shown(t[0]) + " is not a number of seconds");
    if (e.time < 0)
      throw fail("time " + Shown(t[0]) + " is negative");
    if (e.time < lastTime)
      throw fail("time " + Shown(t[0]) + " is earlier than the line before");
    if (t.size() < 2)
      throw fail("missing event after the time (down, drag, up, click or key)");
    const std::string_view verb = t[1];

    if (verb == "key") {
      if (t.size() != 3)
        throw fail(t.size() < 3 ? "missing key name"
                                : "unexpected " + Shown(t[3]) + " after key name");
      e.isKey = true;
      e.key = std::string(t[2]);
      lastTime = e.time;
      script.events_.push_back(std::move(e));
      continue;
    }

    const bool click = verb == "click";
    PointerEvent::Kind kind;
    if (verb == "down" || click)
      kind = PointerEvent::Kind::Down;
    else if (verb == "drag")
      kind = PointerEvent::Kind::Drag;
    else if (verb == "up")
      kind = PointerEvent::Kind::Up;
    else
      throw fail("unknown event " + Shown(verb) + " (expected down, drag, up, click or key)");

    const char* axis[] = {"X", "Y"};
    double xy[2];
    for (int k = 0; k < 2; ++k) {
      if (t.size() < static_cast<std::size_t>(3 + k))
        throw fail(std::string("missing ") + axis[k] + " coordinate");
      if (!ParseNumber(t[2 + k], xy[k]) || std::fabs(xy[k]) > std::numeric_limits<float>::max())
        throw fail(std::string(axis[k]) + " coordinate " + Shown(t[2 + k]) + " is not a number");
    }
    int id = 0;
    const std::size_t maxTokens = click ? 4 : 5;
    if (t.size() > maxTokens)
      throw fail("unexpected " + Shown(t[maxTokens]) + " at the end of the line");
    if (!click && t.size() == 5) {
      const std::string_view s = t[4];
      auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
      if (ec == std::errc::result_out_of_range)
        throw fail("pointer id " + Shown(s) + " is too large");
      if (ec != std::errc() || ptr != s.data() + s.size())
        throw fail("pointer id " + Shown(s) + " is not a whole number");
      if (id < 0)
        throw fail("pointer id " + Shown(s) + " is negative");
    }
    e.pointer.kind = kind;
    e.pointer.pointerId = id;
    e.pointer.position = glm::vec2(static_cast<float>(xy[0]), static_cast<float>(xy[1]));
    lastTime = e.time;
    script.events_.push_back(e);
    if (click) {
      e.pointer.kind = PointerEvent::Kind::Up;
      script.events_.push_back(e);
    }
  }
  return script;
}

TouchScript TouchScript::Load(const std::string& path) {
  std::string text;
  if (const int err = FileOps::Posix().ReadFile(path, kMaxFileSize, text); err != 0)
    throw TouchScriptError(path + ": cannot read: " + FileErrorText(path, err, kMaxFileSize));
  return Parse(text, path);
}

void TouchScript::QueueDue(double gameTime) {
  // With times 0, 0.5, 0.5 and 2, a first call at 0.5 queues three events and leaves next_ at 3.
  while (next_ < events_.size() && events_[next_].time <= gameTime + kTimeSlack) {
    const Event& e = events_[next_++];
    if (e.isKey) {
      Input::QueueKey(e.key);
      Input::QueueKeyUp(e.key);
    } else
      Input::QueuePointer(e.pointer);
  }
}

}  // namespace engine
