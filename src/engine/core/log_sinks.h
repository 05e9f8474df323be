#pragma once

#include <mutex>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };
class LogCapture;

// Where one run's log lines go: stderr from the print level up, and every capture (a test's,
// the trace's). The run's file writers log from their own thread, hence the lock.
struct LogSinks {
  LogLevel printLevel = LogLevel::Info;
  std::vector<LogCapture*> captures;
  std::mutex mutex;
};

}  // namespace engine
