#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/input.h"

namespace engine {

// A malformed touch script: "FILE:LINE: message".
class TouchScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Scripted touches for headless runs, one event a line:
//   TIME down|drag|up X Y [ID]    a pointer event (ID 0 when left out)
//   TIME click X Y                a press and release at one point, in the same frame
//   TIME key NAME                 a key pressed and let go (Space and Enter tap)
// TIME is game time in seconds, never earlier than the line before; X Y are pixels from the
// lower-left corner; '#' starts a comment. Each event is queued in the first frame whose game
// time has reached its TIME, in file order (a frame delivers at most Input::kMaxEventsPerFrame of
// them; the rest follow in the next frames).
class TouchScript {
 public:
  struct Event {
    double time = 0;
    int line = 0;
    bool isKey = false;
    PointerEvent pointer;  // when !isKey
    std::string key;       // when isKey
  };

  // Throws TouchScriptError naming `name` and the line of the first malformed line.
  static TouchScript Parse(std::string_view text, const std::string& name);
  // A script is typed or generated; anything bigger is a mistake (or /dev/zero), not a script.
  static constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

  // Reads and parses a regular file of at most kMaxFileSize bytes; an unreadable file, or
  // anything else at the path, is a TouchScriptError too.
  static TouchScript Load(const std::string& path);

  const std::vector<Event>& events() const { return events_; }
  // Queues, in order, every event not yet queued whose time is at or before `gameTime`.
  void QueueDue(double gameTime);
  bool Finished() const { return next_ >= events_.size(); }

 private:
  std::vector<Event> events_;
  std::size_t next_ = 0;
};

}  // namespace engine
