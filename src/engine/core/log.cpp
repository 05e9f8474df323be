#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/context.h"

namespace engine {
namespace {

LogSinks* Sinks() {
  Context* context = Context::CurrentOrNull();
  return context ? &context->log : nullptr;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogSinks* sinks = Sinks();
  LogLevel printLevel = LogLevel::Info;
  if (sinks) {
    std::lock_guard lock(sinks->mutex);
    for (LogCapture* capture : sinks->captures)
      capture->lines_.push_back({level, std::string(text)});
    printLevel = sinks->printLevel;
  }
  if (level >= printLevel) {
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
  Context::Current().log.printLevel = level;
}
LogLevel Log::PrintLevel() {
  const LogSinks* sinks = Sinks();
  return sinks ? sinks->printLevel : LogLevel::Info;
}

bool Log::Wants(LogLevel level) {
  LogSinks* sinks = Sinks();
  if (!sinks)
    return level >= LogLevel::Info;
  std::lock_guard lock(sinks->mutex);
  return level >= sinks->printLevel || !sinks->captures.empty();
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

LogCapture::LogCapture() : sinks_(&Context::Current().log) {
  std::lock_guard lock(sinks_->mutex);
  sinks_->captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(sinks_->mutex);
  auto& captures = sinks_->captures;
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<Log::Line> LogCapture::Take() {
  std::vector<Log::Line> taken;
  std::lock_guard lock(sinks_->mutex);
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
