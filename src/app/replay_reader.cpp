/*
 * Loads a whole replay into memory, the first line as its header and each later line as one frame.
 * The constructor splits the text into lines and hands them to ReplayHeader::FromJson or
 * ParseFrame, which in turn uses Pointer and Number for the values inside. `where`, the path and
 * line number, travels down these calls to stand in front of any error. Since errors are thrown
 * out of the constructor, no partly filled reader can be used.
 */
#include "app/replay_reader.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/core/time.h"
#include "engine/platform/file_ops.h"

namespace app {
namespace {

// No frame step is longer than the engine's cap, and positions are screen pixels.
constexpr float kMaxStep = engine::Time::kMaxFrameStep;
constexpr float kMaxCoordinate = 1e6f;
constexpr std::size_t kMaxKeyBytes = 32;

[[noreturn]] void Bad(const std::string& where, const std::string& what) {
  throw ReplayError(where + ": " + what);
}

// `limit` bounds the magnitude, so negative values down to -limit pass and a caller that wants
// none must test the sign itself, as ParseFrame does for "dt". The comparison is made in double,
// before the narrowing to float.
float Number(const nlohmann::json& v, float limit, const std::string& where, const char* what) {
  if (!v.is_number())
    Bad(where, std::string(what) + " is not a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > limit)
    Bad(where, std::string(what) + " is out of range");
  return static_cast<float>(d);
}

engine::PointerEvent Pointer(const nlohmann::json& p, const std::string& where) {
  // The size is tested before the elements are indexed. The types of x and y are left to Number,
  // which names the one that is wrong.
  if (!p.is_array() || p.size() != 4 || !p[0].is_string() || !p[1].is_number_integer())
    Bad(where, "a pointer event is not [kind, id, x, y]");
  engine::PointerEvent e;
  const std::string& kind = p[0].get_ref<const std::string&>();
  if (kind == "down")
    e.kind = engine::PointerEvent::Kind::Down;
  else if (kind == "drag")
    e.kind = engine::PointerEvent::Kind::Drag;
  else if (kind == "up")
    e.kind = engine::PointerEvent::Kind::Up;
  else
    Bad(where, "unknown pointer event \"" + kind.substr(0, 40) + "\"");
  // Range-checked in 64 bits, so the cast to int below cannot change the value.
  const int64_t id = p[1].get<int64_t>();
  if (id < 0 || id > 1023)
    Bad(where, "pointer id out of range");
  e.pointerId = static_cast<int>(id);
  e.position = {Number(p[2], kMaxCoordinate, where, "x"), Number(p[3], kMaxCoordinate, where, "y")};
  return e;
}

ReplayReader::Frame ParseFrame(const nlohmann::json& line, long expected,
                               const std::string& where) {
  if (!line.is_object())
    Bad(where, "not a frame");
  const auto f = line.find("f");
  if (f == line.end() || !f->is_number_integer() || f->get<int64_t>() != expected)
    Bad(where, "expected frame " + std::to_string(expected));
  const auto dt = line.find("dt");
  if (dt == line.end())
    Bad(where, "the frame has no \"dt\"");
  ReplayReader::Frame frame;
  frame.step = Number(*dt, kMaxStep, where, "\"dt\"");
  if (frame.step < 0)
    Bad(where, "\"dt\" is negative");
  // "p", "k" and "s" are optional. A missing one leaves an empty list, or no screen size, which
  // means that nothing of that kind happened in the frame.
  if (const auto p = line.find("p"); p != line.end()) {
    if (!p->is_array() || p->size() > ReplayReader::kMaxEventsPerFrame)
      Bad(where, "\"p\" is not a list of at most 1024 pointer events");
    for (const nlohmann::json& e : *p)
      frame.pointers.push_back(Pointer(e, where));
  }
  if (const auto k = line.find("k"); k != line.end()) {
    if (!k->is_array() || k->size() > ReplayReader::kMaxEventsPerFrame)
      Bad(where, "\"k\" is not a list of at most 1024 keys");
    for (const nlohmann::json& key : *k) {
      if (!key.is_string() || key.get_ref<const std::string&>().size() > kMaxKeyBytes)
        Bad(where, "a key is not a short name");
      frame.keys.push_back(key.get<std::string>());
    }
  }
  if (const auto s = line.find("s"); s != line.end()) {
    if (!s->is_array() || s->size() != 2 || !(*s)[0].is_number_integer() ||
        !(*s)[1].is_number_integer() || (*s)[0].get<int64_t>() < 1 || (*s)[1].get<int64_t>() < 1 ||
        (*s)[0].get<int64_t>() > 16384 || (*s)[1].get<int64_t>() > 16384)
      Bad(where, "\"s\" is not a screen size of 1 to 16384 pixels a side");
    frame.screen = glm::ivec2((*s)[0].get<int>(), (*s)[1].get<int>());
  }
  return frame;
}

}  // namespace

ReplayReader::ReplayReader(const std::string& path) {
  std::string text;
  if (const int err = engine::FileOps::Posix().ReadFile(path, kMaxBytes, text); err != 0) {
    if (err == EFBIG)
      throw ReplayError(path + ": larger than 64 MiB, not a replay of this game");
    if (err == EINVAL || err == EISDIR)
      throw ReplayError(path + ": not a regular file");
    throw ReplayError(path + ": cannot read (" + std::strerror(err) + ")");
  }
  std::size_t at = 0;
  long number = 0;
  while (at < text.size()) {
    // The first line is exempt from the cut-off rule below: a header without a newline is still
    // parsed, and a sound one gives a replay with no frames.
    const std::size_t end = text.find('\n', at);
    // A crash cuts the file inside its last line: the replay ends where the whole lines do.
    if (end == std::string::npos && number > 0)
      break;
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    const std::size_t length = (end == std::string::npos ? text.size() : end) - at;
    if (length > kMaxLineBytes)
      Bad(where, "line longer than 64 KiB");
    // With exceptions switched off by the last argument, bad JSON comes back as a discarded value,
    // which can then be reported with its file and line.
    const nlohmann::json line = nlohmann::json::parse(
        text.begin() + static_cast<std::ptrdiff_t>(at),
        text.begin() + static_cast<std::ptrdiff_t>(at + length), nullptr, false);
    if (line.is_discarded())
      Bad(where, "not valid JSON");
    if (number == 1)
      header_ = ReplayHeader::FromJson(line, where);
    else
      frames_.push_back(ParseFrame(line, number - 1, where));
    // Steps over the newline too. For the six characters of "ab\ncd\n" `at` goes 0, 3, 6 and the
    // loop ends. After a header without a newline it lands one past the size, which ends the loop
    // as well.
    at += length + 1;
  }
  // Only an empty file gets here without a line having been counted.
  if (number == 0)
    Bad(path + ":1", "empty, not a replay");
}

}  // namespace app
