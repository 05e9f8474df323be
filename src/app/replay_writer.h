#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "app/replay_header.h"

namespace app {

// Writes a run as a replay while it is played: the header, then one JSON line per frame with its
// time step and the input events delivered in it:
//   {"f":12,"dt":0.0166,"p":[["down",0,270,480]],"k":["Space"],"s":[540,960]}
// ("p" pointer events, "k" keys and "s" a new screen size only when there are any). A stretch of
// frames with none of these and the same step is one line, "n" the frames it stands for:
//   {"f":13,"dt":0.0166,"n":600}
// so that an idle window costs a line a second, not one a frame. Lines go to the file at least
// once a second and at the end, so a crash leaves the replay up to then.
class ReplayWriter {
 public:
  // A file made for a replay, open for writing.
  struct File {
    std::string path;
    int fd = -1;
  };
  // Creates `path`, which must not exist yet; throws std::runtime_error when it cannot.
  static File Create(const std::string& path);

  // Writes to `file`, which it closes when done.
  ReplayWriter(File file, const ReplayHeader& header);
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // Records the frame just run: its step, this frame's input and the screen size.
  void Frame(long frame, float step);
  // Writes what is left; false once a write has failed.
  bool Finish();
  const std::string& path() const { return path_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Flush();
  // Writes the idle run being counted as its line.
  void EndIdleRun();

  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
  std::string pending_;
  Clock::time_point lastFlush_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  long idleFirst_ = 0;  // the first frame of the idle run being counted
  long idleCount_ = 0;  // 0: none
  float idleStep_ = 0;
};

// The folder of the replays that window mode keeps ($XDG_STATE_HOME/spinduel/replays, beside
// the analytics log); "" when there is no home to keep them in.
std::string ReplayFolder();
// Makes `folder` if needed, removes the oldest of the game's own replays there so that with the
// new one `keep` remain, and creates the new one, named after `now` (with a counter when that
// name is taken). Throws std::runtime_error when it cannot; a `folder` that is a symbolic link
// is refused, nothing in it removed.
ReplayWriter::File NewReplay(const std::string& folder, int keep, std::time_t now);

}  // namespace app
