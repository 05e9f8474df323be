#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

// A timed sequence: a coroutine that waits in game time with `co_await engine::Wait(seconds)`.
// Start one with Component::StartSequence; the scene resumes it and ends it with its owner.
class Sequence {
 public:
  struct promise_type {
    // The current wait: the game time of the frame in which it began, and its length.
    double waitBegan = 0;
    float waitSeconds = 0;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Sequence() = default;
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Destroy(); }

  bool Done() const { return !handle_ || handle_.done(); }
  std::coroutine_handle<promise_type> handle() const { return handle_; }

 private:
  void Destroy() {
    if (handle_)
      handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

// Awaitable that suspends the sequence for `seconds` of scaled game time. Always suspends, even
// for 0, so a sequence never resumes inside the call that started it.
struct Wait {
  explicit Wait(float s) : seconds(s) {}
  float seconds;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
