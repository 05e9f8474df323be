#include "app/replay_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/message_text.h"
#include "engine/core/time.h"
#include "engine/platform/file_ops.h"

namespace app {
namespace {

// No frame step is longer than the engine's cap, and positions are screen pixels.
constexpr float kMaxStep = engine::Time::kMaxFrameStep;
constexpr float kMaxCoordinate = 1e6f;
constexpr std::size_t kMaxKeyBytes = 32;
// An idle run is at most a second of a fast headless run; the total stays far from overflow.
constexpr int64_t kMaxIdleRun = int64_t{1} << 30;
constexpr long kMaxFrames = long{1} << 50;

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
    Bad(where, "unknown pointer event " + engine::QuoteForMessage(engine::ShortenForMessage(kind)));
  const int64_t id = p[1].get<int64_t>();
  if (id < 0 || id > 1023)
    Bad(where, "pointer id out of range");
  e.pointerId = static_cast<int>(id);
  e.position = {Number(p[2], kMaxCoordinate, where, "x"), Number(p[3], kMaxCoordinate, where, "y")};
  return e;
}

// One frame line into `frame`; returns how many frames it stands for: 1, or with "n" (format 2)
// a run of that many idle frames of the same step.
long ParseFrame(const nlohmann::json& line, long expected, int format, const std::string& where,
                ReplayReader::Frame& frame) {
  if (!line.is_object())
    Bad(where, "not a frame");
  const auto f = line.find("f");
  if (f == line.end() || !f->is_number_integer() || f->get<int64_t>() != expected)
    Bad(where, "expected frame " + std::to_string(expected));
  const auto dt = line.find("dt");
  if (dt == line.end())
    Bad(where, "the frame has no \"dt\"");
  frame.step = Number(*dt, kMaxStep, where, "\"dt\"");
  if (frame.step < 0)
    Bad(where, "\"dt\" is negative");
  frame.pointers.clear();
  frame.keys.clear();
  frame.screen.reset();
  if (const auto n = line.find("n"); n != line.end() && format >= 2) {
    if (!n->is_number_integer() || n->get<int64_t>() < 1 || n->get<int64_t>() > kMaxIdleRun)
      Bad(where, "\"n\" is not a count of 1 to 2^30 idle frames");
    if (line.contains("p") || line.contains("k") || line.contains("s"))
      Bad(where, "a run of idle frames holds events");
    return static_cast<long>(n->get<int64_t>());
  }
  if (const auto p = line.find("p"); p != line.end()) {
    if (!p->is_array() || p->size() > ReplayReader::kMaxEventsPerFrame)
      Bad(where, "\"p\" is not a list of at most " +
                     std::to_string(ReplayReader::kMaxEventsPerFrame) + " pointer events");
    for (const nlohmann::json& e : *p)
      frame.pointers.push_back(Pointer(e, where));
  }
  if (const auto k = line.find("k"); k != line.end()) {
    if (!k->is_array() || k->size() > ReplayReader::kMaxEventsPerFrame)
      Bad(where, "\"k\" is not a list of at most " +
                     std::to_string(ReplayReader::kMaxEventsPerFrame) + " keys");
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
  return 1;
}

}  // namespace

// The whole lines of an open file, a block at a time, numbered from 1.
class ReplayReader::Lines {
 public:
  Lines(int fd, const std::string& path) : fd_(fd), path_(path) {}

  // The next line without its newline into `line`; false at the end of the file. `whole` says
  // whether the line had its newline.
  bool Next(std::string& line, bool& whole) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', start_);
      if (end != std::string::npos || ended_) {
        if (start_ == buffer_.size() && end == std::string::npos)
          return false;
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        ++number_;
        if (stop - start_ > kMaxLineBytes)
          Bad(Where(), "line longer than 64 KiB");
        line.assign(buffer_, start_, stop - start_);
        whole = end != std::string::npos;
        start_ = whole ? end + 1 : stop;
        return true;
      }
      if (buffer_.size() - start_ > kMaxLineBytes) {
        ++number_;
        Bad(Where(), "line longer than 64 KiB");
      }
      buffer_.erase(0, start_);
      start_ = 0;
      const std::size_t used = buffer_.size();
      buffer_.resize(used + kBlockBytes);
      const ssize_t n = ::read(fd_, buffer_.data() + used, kBlockBytes);
      const int err = errno;
      buffer_.resize(used + static_cast<std::size_t>(n > 0 ? n : 0));
      if (n < 0 && err != EINTR)
        throw ReplayError(path_ + ": cannot read (" + std::strerror(err) + ")");
      ended_ = n == 0;
    }
  }

  std::string Where() const { return path_ + ":" + std::to_string(number_); }

 private:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  int fd_;
  const std::string& path_;
  std::string buffer_;
  std::size_t start_ = 0;
  long number_ = 0;
  bool ended_ = false;
};

ReplayReader::ReplayReader(const std::string& path) : path_(path) {
  if (const int err = engine::FileOps::Posix().OpenForRead(path, fd_, nullptr); err != 0) {
    if (err == EISDIR || err == EINVAL)
      throw ReplayError(path + ": not a regular file");
    throw ReplayError(path + ": cannot read (" + std::strerror(err) + ")");
  }
  // The destructor does not run for a constructor that throws.
  std::unique_ptr<int, void (*)(int*)> closeOnThrow(&fd_, [](int* fd) { ::close(*fd); });

  lines_ = std::make_unique<Lines>(fd_, path_);
  std::string line;
  bool whole = false;
  if (!lines_->Next(line, whole))
    Bad(path + ":1", "empty, not a replay");
  const auto json = nlohmann::json::parse(line, nullptr, false);
  if (json.is_discarded())
    Bad(lines_->Where(), "not valid JSON");
  header_ = ReplayHeader::FromJson(json, lines_->Where());
  // Every line is checked now; the frames are read again as they are played.
  Frame scratch;
  for (long lineFrames = 0; (lineFrames = ReadFrameLine(frameCount_ + 1, scratch)) > 0;) {
    if (frameCount_ > kMaxFrames - lineFrames)
      Bad(lines_->Where(), "too many frames");
    frameCount_ += lineFrames;
  }
  if (::lseek(fd_, 0, SEEK_SET) != 0)
    throw ReplayError(path + ": cannot read (" + std::strerror(errno) + ")");
  lines_ = std::make_unique<Lines>(fd_, path_);
  lines_->Next(line, whole);
  closeOnThrow.release();
}

ReplayReader::~ReplayReader() {
  ::close(fd_);
}

long ReplayReader::ReadFrameLine(long expected, Frame& frame) {
  std::string line;
  bool whole = false;
  // A crash cuts the file inside its last line: the replay ends where the whole lines do.
  if (!lines_->Next(line, whole) || !whole)
    return 0;
  const auto json = nlohmann::json::parse(line, nullptr, false);
  if (json.is_discarded())
    Bad(lines_->Where(), "not valid JSON");
  return ParseFrame(json, expected, header_.format, lines_->Where(), frame);
}

const ReplayReader::Frame& ReplayReader::Next() {
  if (idleLeft_ > 0) {
    --idleLeft_;
  } else {
    const long lineFrames = ReadFrameLine(played_ + 1, frame_);
    if (lineFrames == 0 || played_ + lineFrames > frameCount_)
      throw ReplayError(path_ + ": changed while it was played");
    idleLeft_ = lineFrames - 1;
  }
  ++played_;
  return frame_;
}

}  // namespace app
