#pragma once

#include <chrono>

namespace app {

// SIGTERM, SIGINT and SIGHUP (a desktop session or a phone's shell closing the game, Ctrl-C in a
// terminal) end a run as closing the window does: the run loop sees the request before its next
// frame, and the program saves, closes its replay and exits with status 0. A second one while it
// quits ends the program at once, as the signal would have without this.
//
// The handler only sets a flag and writes a byte to a pipe, so that a paced frame's sleep wakes.
class QuitSignals {
 public:
  // Catches the three signals; one ignored when the program starts (nohup, a background job of
  // a script) stays ignored.
  static void Install();
  // True once a quit signal has come.
  static bool Requested();
  // Sleeps until `deadline`, or until a quit signal comes if that is sooner.
  static void SleepUntil(std::chrono::steady_clock::time_point deadline);
};

}  // namespace app
