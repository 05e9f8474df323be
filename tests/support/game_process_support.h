#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

using Clock = std::chrono::steady_clock;

// The game program started in the background with `args` (after the program's path), its
// standard output and error going to files; `env` adds to or replaces the test's environment.
// SIGTERM, SIGINT, SIGHUP and SIGXFSZ start with their default handling, whatever the test had,
// and the process is killed if the test dies first. A `fileSizeLimit` of 0 or more bytes is its
// RLIMIT_FSIZE (ulimit -f), for its output files too.
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& args, const std::string& outPath,
              const std::string& errPath, const std::map<std::string, std::string>& env = {},
              long long fileSizeLimit = -1);
  // Kills and reaps a process still running.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal) const;
  // Waits for the end; the raw wait status.
  int Wait();
  // Whether it has ended (and is reaped), without waiting.
  bool Ended();
  // Waits up to `limit` for the end; false, the process still running, when it did not come.
  bool EndsWithin(Clock::duration limit);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Follows a trace file as the game writes it, a record per frame.
class TraceFollower {
 public:
  explicit TraceFollower(std::string path) : path_(std::move(path)) {}
  // Reads what was added since the last call; true when a record came.
  bool Poll();
  // Polls until `done` holds for the latest record, the process ended or `limit` passed; true
  // when it holds. The moment the record was first seen is in seenAt().
  bool WaitFor(const std::function<bool(const std::string& record)>& done, GameProcess& game,
               Clock::duration limit);
  long frames() const { return frames_; }
  const std::string& last() const { return last_; }
  Clock::time_point seenAt() const { return seenAt_; }
  // The first frame whose record shows the duel won, or 0.
  long wonFrame() const { return wonFrame_; }
  Clock::time_point wonSeenAt() const { return wonSeenAt_; }

 private:
  std::string path_;
  std::size_t offset_ = 0;
  std::string partial_;
  std::string last_;
  long frames_ = 0;
  long wonFrame_ = 0;
  Clock::time_point seenAt_{};
  Clock::time_point wonSeenAt_{};
};

// A record's "frame"; and whether it shows the duel started, finished and won.
long RecordFrame(const std::string& record);
bool RecordStarted(const std::string& record);
bool RecordWon(const std::string& record);

// An X display for window runs: the one the tests run under ($DISPLAY), else (or always, with
// `ofItsOwn`, for a window that must have the keyboard) a virtual one of its own (Xvfb) for as
// long as this lives. Empty when there is neither.
class Display {
 public:
  explicit Display(bool ofItsOwn = false);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<GameProcess> server_;
};

// The environment of a window run on `display`: the display libraries' allocations left at exit
// are not the game's, so the leak check is off there.
std::map<std::string, std::string> WindowEnvironment(const std::string& display);

}  // namespace test_support
