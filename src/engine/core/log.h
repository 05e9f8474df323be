#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log_sinks.h"

namespace engine {

// The log of the run on this thread. Lines go to stderr at or above the run's print level and to
// every capture of the run, so a test or the trace can read what was written without parsing
// stderr. A thread outside any run prints from Info up and is captured nowhere.
class Log {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  static void Write(LogLevel level, std::string_view text);
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  // A module's lines carry its tag in front ("settings: could not save ..."), so a reader can
  // tell at a glance which part of the game wrote them.
  static void Write(LogLevel level, std::string_view tag, std::string_view text);
  static void Debug(std::string_view tag, std::string_view text) {
    Write(LogLevel::Debug, tag, text);
  }
  static void Info(std::string_view tag, std::string_view text) {
    Write(LogLevel::Info, tag, text);
  }
  static void Warning(std::string_view tag, std::string_view text) {
    Write(LogLevel::Warning, tag, text);
  }
  static void Error(std::string_view tag, std::string_view text) {
    Write(LogLevel::Error, tag, text);
  }

  // Lines below this level are not printed (they still reach captures); the run's.
  static void SetPrintLevel(LogLevel level);
  static LogLevel PrintLevel();
  // Whether a line of this level would be printed or captured: lets a caller skip building a
  // costly line that nobody reads.
  static bool Wants(LogLevel level);

  static const char* LevelName(LogLevel level);
};

// Collects every line the run on this thread writes while it lives; captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Log::Line>& Lines() const { return lines_; }
  // Lines taken since the last call, then forgotten.
  std::vector<Log::Line> Take();
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;

 private:
  friend class Log;
  LogSinks* sinks_;
  std::vector<Log::Line> lines_;
};

}  // namespace engine
