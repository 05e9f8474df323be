#include "app/replay_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <regex>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/analytics.h"
#include "engine/platform/file_ops.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"

namespace app {
namespace {

constexpr const char* kTag = "replay";
// Replays this game names itself: "duel-<UTC time>-<process>.jsonl"; nothing else in the folder
// is ever removed.
constexpr const char* kPrefix = "duel-";
constexpr const char* kSuffix = ".jsonl";

// These words are the ones the reader's Pointer function accepts, so a change here needs the same
// change there.
const char* KindName(engine::PointerEvent::Kind kind) {
  switch (kind) {
    case engine::PointerEvent::Kind::Down:
      return "down";
    case engine::PointerEvent::Kind::Drag:
      return "drag";
    case engine::PointerEvent::Kind::Up:
      return "up";
  }
  return "?";
}

// The name NewReplay gives: "duel-<UTC time>-<process>[-<counter>].jsonl".
bool IsOurName(const std::string& name) {
  static const std::regex pattern(R"(duel-[0-9]{8}T[0-9]{6}Z-[0-9]+(-[0-9]+)?\.jsonl)");
  return std::regex_match(name, pattern);
}

// The start time in the header of `name` in the folder `dir`, or nothing when it is not a regular
// file whose first line is a replay header of a format this game writes or wrote.
std::optional<int64_t> OurReplayStart(int dir, const std::string& name) {
  // No longer than a line the reader takes.
  constexpr std::size_t kMaxHeaderBytes = 64 << 10;
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char chunk[4096];
    while (text.size() < kMaxHeaderBytes && text.find('\n') == std::string::npos) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0)
        break;
      text.append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  const std::size_t end = text.find('\n');
  if (end == std::string::npos || end > kMaxHeaderBytes)
    return std::nullopt;
  const nlohmann::json header = nlohmann::json::parse(text.substr(0, end), nullptr, false);
  if (!header.is_object())
    return std::nullopt;
  // Any version's: replays of an older game are still the game's to prune.
  const auto format = header.find("spinduel_replay");
  if (format == header.end() || !format->is_number_integer() || format->get<int64_t>() < 1 ||
      format->get<int64_t>() > ReplayHeader::kFormat)
    return std::nullopt;
  const auto started = header.find("started");
  if (started == header.end())
    return 0;  // made before the header kept its start: older than any that does
  if (!started->is_number_integer() || started->get<int64_t>() < 0)
    return std::nullopt;
  return started->get<int64_t>();
}

// Removes the oldest of the game's replays in `dir` (the folder `folder`) so that `keep` remain.
void Prune(int dir, const std::string& folder, int keep, std::time_t now) {
  struct Replay {
    bool fromTheFuture;  // started after now: recorded while the clock was ahead
    int64_t startedMs;
    std::string name;
  };
  std::vector<Replay> ours;
  const int listing = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (d == nullptr) {
    if (listing >= 0)
      ::close(listing);
    return;
  }
  const int64_t nowMs = static_cast<int64_t>(now) * 1000;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (!IsOurName(name))
      continue;
    if (const std::optional<int64_t> started = OurReplayStart(dir, name))
      ours.push_back({*started > nowMs + 1000, *started, name});
  }
  ::closedir(d);
  // Oldest first; a start a clock set ahead recorded counts as older than every real one, so
  // that the replays made since are not the ones to go.
  std::sort(ours.begin(), ours.end(), [](const Replay& a, const Replay& b) {
    return std::tie(b.fromTheFuture, a.startedMs, a.name) <
           std::tie(a.fromTheFuture, b.startedMs, b.name);
  });
  const std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
  for (std::size_t i = 0; i < ours.size() && ours.size() - i > kept; ++i) {
    struct stat st {};
    if (::fstatat(dir, ours[i].name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && ::unlinkat(dir, ours[i].name.c_str(), 0) != 0)
      engine::Log::Warning(
          kTag, "cannot remove " + folder + "/" + ours[i].name + " (" + std::strerror(errno) + ")");
  }
}

}  // namespace

ReplayWriter::File ReplayWriter::Create(const std::string& path) {
  // Never over something that is there already, and never blocking on a pipe.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0)
    throw std::runtime_error(path + ": cannot create the replay (" + std::strerror(errno) + ")");
  return {path, fd};
}

ReplayWriter::ReplayWriter(File file, const ReplayHeader& header)
    : path_(std::move(file.path)),
      fd_(file.fd),
      screenWidth_(header.screenWidth),
      screenHeight_(header.screenHeight) {
  pending_ = header.ToJson().dump() + "\n";
  Flush();
}

ReplayWriter::~ReplayWriter() {
  Finish();
  if (fd_ >= 0)
    ::close(fd_);
}

void ReplayWriter::Frame(long frame, float step) {
  const auto& pointers = engine::Input::PointerEventsThisFrame();
  const auto& keys = engine::Input::KeysThisFrame();
  const bool resized =
      engine::Screen::width() != screenWidth_ || engine::Screen::height() != screenHeight_;
  if (pointers.empty() && keys.empty() && !resized) {
    if (idleCount_ > 0 && step == idleStep_) {
      ++idleCount_;
    } else {
      EndIdleRun();
      idleFirst_ = frame;
      idleStep_ = step;
      idleCount_ = 1;
    }
  } else {
    EndIdleRun();
    nlohmann::json line = {{"f", frame}, {"dt", step}};
    if (!pointers.empty()) {
      nlohmann::json& p = line["p"] = nlohmann::json::array();
      for (const engine::PointerEvent& e : pointers)
        p.push_back({KindName(e.kind), e.pointerId, e.position.x, e.position.y});
    }
    if (!keys.empty())
      line["k"] = keys;
    if (resized) {
      screenWidth_ = engine::Screen::width();
      screenHeight_ = engine::Screen::height();
      line["s"] = {screenWidth_, screenHeight_};
    }
    pending_ += line.dump();
    pending_ += '\n';
  }
  if (Clock::now() - lastFlush_ >= std::chrono::seconds(1))
    Flush();
}

void ReplayWriter::EndIdleRun() {
  if (idleCount_ == 0)
    return;
  nlohmann::json line = {{"f", idleFirst_}, {"dt", idleStep_}};
  if (idleCount_ > 1)
    line["n"] = idleCount_;
  pending_ += line.dump();
  pending_ += '\n';
  idleCount_ = 0;
}

void ReplayWriter::Flush() {
  // A run still being counted goes out too, so that a crash loses at most the last second.
  EndIdleRun();
  lastFlush_ = Clock::now();
  if (failed_ || pending_.empty())
    return;
  if (const int err = engine::FileOps::Posix().Write(fd_, pending_); err != 0) {
    failed_ = true;
    engine::Log::Warning(std::string(kTag) + ": cannot write " + path_ + " (" + std::strerror(err) +
                         "); the rest of this run is not recorded");
  }
  pending_.clear();
}

// Calling it again is harmless: the destructor does so after an explicit call and finds nothing
// pending.
bool ReplayWriter::Finish() {
  Flush();
  return !failed_;
}

std::string ReplayFolder() {
  const std::string analytics = engine::Analytics::DefaultPath();
  return analytics.empty() ? "" : engine::ParentDir(analytics) + "/replays";
}

ReplayWriter::File NewReplay(const std::string& folder, int keep, std::time_t now) {
  if (const int err = engine::FileOps::Posix().MakeDirs(folder); err != 0)
    throw std::runtime_error("cannot make " + folder + " (" + std::strerror(err) + ")");
  // Everything below is relative to the folder opened here, so that a link put in its place
  // later changes nothing; a link there now is somebody else's folder, not the game's.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    const int err = errno;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      throw std::runtime_error(folder +
                               " is a symbolic link, not a folder of the game's own; nothing there "
                               "is removed");
    throw std::runtime_error("cannot open " + folder + " (" + std::strerror(err) + ")");
  }
  Prune(dir, folder, keep - 1, now);

  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  // Another game of this process id in the same second, or a clock set back: the next counter.
  const std::string base = std::string(kPrefix) + stamp + "-" + std::to_string(::getpid());
  std::string name = base + kSuffix;
  int fd = -1;
  for (int counter = 2; counter < 1000; ++counter) {
    fd = ::openat(dir, name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST)
      break;
    name = base + "-" + std::to_string(counter) + kSuffix;
  }
  const int err = errno;
  ::close(dir);
  if (fd < 0)
    throw std::runtime_error("cannot create " + folder + "/" + name + " (" + std::strerror(err) +
                             ")");
  return {folder + "/" + name, fd};
}

}  // namespace app
