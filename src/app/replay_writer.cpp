/*
 * Streams a run into a new replay file and looks after the folder where such files are kept. The
 * constructor creates the file and writes the header; Frame appends lines to a buffer in memory,
 * and Flush passes that to the descriptor. A failed write ends the recording but not the run, and
 * Finish reports it. NewReplayPath only chooses a name, and the file comes into being when a
 * ReplayWriter is built with it.
 */
#include "app/replay_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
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

// Symbolic links are tested for separately because is_regular_file follows them. A failed status
// query makes is_regular_file false, so an entry that cannot be examined is left alone.
bool IsOurReplay(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  std::error_code ec;
  return entry.is_regular_file(ec) && !entry.is_symlink(ec) && name.rfind(kPrefix, 0) == 0 &&
         name.size() > std::strlen(kSuffix) &&
         name.compare(name.size() - std::strlen(kSuffix), std::string::npos, kSuffix) == 0;
}

}  // namespace

// The screen size starts out as the header's, so the first frame carries an "s" only if the size
// has changed since the header was made.
ReplayWriter::ReplayWriter(const std::string& path, const ReplayHeader& header)
    : path_(path), screenWidth_(header.screenWidth), screenHeight_(header.screenHeight) {
  // Never over something that is there already, and never blocking on a pipe.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0)
    throw std::runtime_error(path + ": cannot create the replay (" + std::strerror(errno) + ")");
  pending_ = header.ToJson().dump() + "\n";
  // Puts the header into the file before the first frame and starts the one-second flush interval.
  // A write error here does not throw; it sets failed_ like a later one.
  Flush();
}

ReplayWriter::~ReplayWriter() {
  Finish();
  if (fd_ >= 0)
    ::close(fd_);
}

// Call it once per recorded frame, while Input still holds that frame's events, with numbers that
// rise by one from 1; the reader refuses a gap.
void ReplayWriter::Frame(long frame, float step) {
  nlohmann::json line = {{"f", frame}, {"dt", step}};
  const auto& pointers = engine::Input::PointerEventsThisFrame();
  if (!pointers.empty()) {
    nlohmann::json& p = line["p"] = nlohmann::json::array();
    for (const engine::PointerEvent& e : pointers)
      p.push_back({KindName(e.kind), e.pointerId, e.position.x, e.position.y});
  }
  if (!engine::Input::KeysThisFrame().empty())
    line["k"] = engine::Input::KeysThisFrame();
  // Compared with the last size recorded, so a resize is written once, in the first frame that
  // sees it.
  if (engine::Screen::width() != screenWidth_ || engine::Screen::height() != screenHeight_) {
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    line["s"] = {screenWidth_, screenHeight_};
  }
  pending_ += line.dump();
  pending_ += '\n';
  if (Clock::now() - lastFlush_ >= std::chrono::seconds(1))
    Flush();
}

void ReplayWriter::Flush() {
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

std::string NewReplayPath(const std::string& folder, int keep) {
  namespace fs = std::filesystem;
  if (const int err = engine::FileOps::Posix().MakeDirs(folder); err != 0) {
    engine::Log::Warning(std::string(kTag) + ": cannot make " + folder + " (" + std::strerror(err) +
                         "); this run is not recorded");
    return "";
  }
  std::vector<fs::path> ours;
  // With an error code given, a folder that cannot be opened yields an empty listing instead of an
  // exception, and nothing is removed.
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (IsOurReplay(entry))
      ours.push_back(entry.path());
  }
  // The names start with the time, so they sort oldest first.
  std::sort(ours.begin(), ours.end());
  // Leaves room for the new file: with 22 replays and a keep of 20, i runs over 0, 1 and 2, so 19
  // stay and the new one makes 20. Adding on the left avoids an unsigned subtraction that would
  // wrap when there are fewer files than keep. A keep of 0 or less removes nothing.
  for (std::size_t i = 0; i + static_cast<std::size_t>(keep) <= ours.size() && keep > 0; ++i)
    fs::remove(ours[i], ec);

  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  // Fixed-width fields from year down to second make text order equal time order. The process id
  // keeps apart two games started in the same second.
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  return folder + "/" + kPrefix + stamp + "-" + std::to_string(::getpid()) + kSuffix;
}

}  // namespace app
