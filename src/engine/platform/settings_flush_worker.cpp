#include "engine/platform/settings_flush_worker.h"

#include <utility>

namespace engine {

SettingsFlushWorker::SettingsFlushWorker(const Values& values, bool onWorker, WriteTask write)
    : write_(std::move(write)),
      next_(values),
      worker_(onWorker, [this](std::unique_lock<std::mutex>& lock) {
        writing_.swap(next_);
        lock.unlock();
        const ReplaceResult result = write_(writing_);
        lock.lock();
        result_ = result;
      }) {}

void SettingsFlushWorker::Write(const Values& values) {
  if (!worker_.onThread()) {
    writing_ = values;
    result_ = write_(writing_);
    return;
  }
  {
    std::lock_guard lock(worker_.mutex());
    next_ = values;
    result_.reset();
  }
  worker_.Wake();
}

ReplaceResult SettingsFlushWorker::Wait() {
  std::unique_lock lock(worker_.mutex());
  worker_.wake().wait(lock, [this] { return result_.has_value(); });
  return *result_;
}

}  // namespace engine
