#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// A thread that sleeps until woken and then runs its task, once per wake: the file writers'
// worker, so that a frame hands its writes over instead of waiting for them. Made without a
// thread, it has none, and its owner does the work on its own thread.
class SleepingWorker {
 public:
  // The task runs on the thread with `lock` (on mutex()) held; it may let go of the lock while it
  // works and holds it again when it returns. wake() is notified after each task.
  using Task = std::function<void(std::unique_lock<std::mutex>& lock)>;
  SleepingWorker(bool onThread, Task task);
  // Stops the thread once the task under way, if any, is done.
  ~SleepingWorker();
  SleepingWorker(const SleepingWorker&) = delete;
  SleepingWorker& operator=(const SleepingWorker&) = delete;

  bool onThread() const { return thread_.joinable(); }
  std::mutex& mutex() { return mutex_; }
  std::condition_variable& wake() { return wake_; }
  // Wakes the thread for one more run of the task.
  void Wake();
  // Woken and not yet running the task; read under mutex().
  bool woken() const { return ready_; }

 private:
  void Run();

  Task task_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ready_ = false;
  bool stop_ = false;
  std::thread thread_;  // last, so that it starts once the rest is set up
};

}  // namespace engine
