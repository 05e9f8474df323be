#include "engine/platform/sleeping_worker.h"

#include <optional>
#include <utility>

#include "engine/core/context.h"

namespace engine {

SleepingWorker::SleepingWorker(bool onThread, Task task) : task_(std::move(task)) {
  if (!onThread)
    return;
  // The task logs as the run that made it (its print level and captures, which are locked); it
  // touches nothing else of the run.
  Context* run = Context::CurrentOrNull();
  thread_ = std::thread([this, run] {
    std::optional<ContextScope> scope;
    if (run)
      scope.emplace(*run);
    Run();
  });
}

SleepingWorker::~SleepingWorker() {
  if (!thread_.joinable())
    return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SleepingWorker::Wake() {
  {
    std::lock_guard lock(mutex_);
    ready_ = true;
  }
  wake_.notify_all();
}

void SleepingWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || ready_; });
    // A pending wake outranks a stop, so its task still runs before the thread ends.
    if (!ready_)
      return;
    ready_ = false;
    task_(lock);
    wake_.notify_all();
  }
}

}  // namespace engine
