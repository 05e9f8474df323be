#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/replay_header.h"
#include "engine/platform/input.h"

namespace app {

// A replay read whole and checked before its run starts, so that a damaged file is refused up
// front rather than part way through the duel.
class ReplayReader {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;
  static constexpr std::size_t kMaxEventsPerFrame = 1024;

  struct Frame {
    float step = 0;
    std::vector<engine::PointerEvent> pointers;
    std::vector<std::string> keys;
    std::optional<glm::ivec2> screen;
  };

  // Throws ReplayError naming the file and the line of what is wrong. A last line without its
  // newline was cut off by a crash and is left out; the replay ends before it.
  explicit ReplayReader(const std::string& path);

  const ReplayHeader& header() const { return header_; }
  const std::vector<Frame>& frames() const { return frames_; }

 private:
  ReplayHeader header_;
  std::vector<Frame> frames_;
};

}  // namespace app
