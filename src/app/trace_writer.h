#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace app {

// Writes one JSON line per frame, as each frame ends: the duel's state, the panels shown, and the
// events, haptic pulses, sounds and log lines of that frame. Tests and tools read this instead of
// parsing log text.
class TraceWriter {
 public:
  // Throws std::runtime_error when the file cannot be created, or the path names something
  // that is not a regular file (a FIFO is refused, never waited on).
  explicit TraceWriter(const std::string& path);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void Record(long frame, const engine::Scene& scene);
  // False once a write has failed.
  bool Finish();

 private:
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
  engine::LogCapture log_;
  std::vector<std::string> events_;
  std::vector<engine::PlayedSound> sounds_;
};

}  // namespace app
