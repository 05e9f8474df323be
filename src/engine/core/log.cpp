/*
 * Sends each line to every live capture and, at or above the print level, to stderr. The tagged
 * form joins tag and text, then goes through the plain Write. A capture joins the shared list when
 * constructed and leaves it when destroyed, so its lines cover just that span.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

LogLevel g_printLevel = LogLevel::Info;

std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  for (LogCapture* capture : Captures())
    capture->lines_.push_back({level, std::string(text)});
  if (level >= g_printLevel) {
    // The text need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()),
                 text.data());
  }
}

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
  // With no capture alive, a line below the print level is dropped before its string is built.
  if (!Wants(level))
    return;
  std::string line;
  line.reserve(tag.size() + 2 + text.size());
  line.append(tag).append(": ").append(text);
  Write(level, line);
}

void Log::SetPrintLevel(LogLevel level) {
  g_printLevel = level;
}
LogLevel Log::PrintLevel() {
  return g_printLevel;
}

bool Log::Wants(LogLevel level) {
  return level >= g_printLevel || !Captures().empty();
}

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

LogCapture::LogCapture() {
  Captures().push_back(this);
}

LogCapture::~LogCapture() {
  auto& captures = Captures();
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<Log::Line> LogCapture::Take() {
  std::vector<Log::Line> taken;
  // The swap leaves the capture empty, so a later call returns only newer lines.
  taken.swap(lines_);
  return taken;
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Log::Line& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

}  // namespace engine
