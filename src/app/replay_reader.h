#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/replay_header.h"
#include "engine/platform/input.h"

namespace app {

// A replay checked whole before its run starts, so that a damaged file is refused up front rather
// than part way through the duel, and then read again a line at a time as it plays: memory stays
// that of one line however long the replay is.
class ReplayReader {
 public:
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;
  // A frame holds no more than the engine hands out in one, so playing it queues none for later.
  static constexpr std::size_t kMaxEventsPerFrame = engine::Input::kMaxEventsPerFrame;

  struct Frame {
    float step = 0;
    std::vector<engine::PointerEvent> pointers;
    std::vector<std::string> keys;
    std::optional<glm::ivec2> screen;
  };

  // Throws ReplayError naming the file and the line of what is wrong. A last line without its
  // newline was cut off by a crash and is left out; the replay ends before it.
  explicit ReplayReader(const std::string& path);
  ~ReplayReader();
  ReplayReader(const ReplayReader&) = delete;
  ReplayReader& operator=(const ReplayReader&) = delete;

  const ReplayHeader& header() const { return header_; }
  // The frames of the replay, a run of idle frames counted frame by frame.
  long frameCount() const { return frameCount_; }
  // The next frame, of the first frameCount(); throws ReplayError when the file no longer holds
  // what was checked (it changed while being played).
  const Frame& Next();

 private:
  class Lines;
  // Reads the frame line that starts frame `expected + 1` into `frame`; returns the frames the
  // line stands for.
  long ReadFrameLine(long expected, Frame& frame);

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<Lines> lines_;
  ReplayHeader header_;
  long frameCount_ = 0;
  long played_ = 0;
  long idleLeft_ = 0;  // of the idle run being played
  Frame frame_;
};

}  // namespace app
