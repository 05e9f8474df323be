#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/platform/settings_replace.h"
#include "engine/platform/sleeping_worker.h"

namespace engine {

// The thread of a settings store's background flush: one write at a time, handed over under a
// lock; the thread sleeps between them. Made without a thread, it writes on the caller's.
class SettingsFlushWorker {
 public:
  using Values = std::map<std::string, int32_t, std::less<>>;
  // Writes the values to the file: on the worker's thread, or the caller's without one.
  using WriteTask = std::function<ReplaceResult(const Values&)>;

  // Seeded with the values loaded, so that the first hand-over (a win's) reuses their nodes.
  SettingsFlushWorker(const Values& values, bool onWorker, WriteTask write);

  // The values are copied into the worker's own map, whose nodes a later write reuses, and not
  // turned into text: the caller's frame pays the least. The thread starts on them at once;
  // without one they are written here.
  void Write(const Values& values);
  // Waits for the last write handed over to end, and says how it went.
  ReplaceResult Wait();
  // The values of the last write, once Wait() has returned, until the next Write().
  const Values& written() const { return writing_; }

 private:
  WriteTask write_;
  Values next_;     // handed over, waiting for its write
  Values writing_;  // the thread's own
  std::optional<ReplaceResult> result_;
  SleepingWorker worker_;  // last: its thread starts once the rest is set up, and ends first
};

}  // namespace engine
