#pragma once

#include "engine/core/context.h"

namespace test_support {

// A run of its own inside a test, for code that starts one run after another (a duel per case):
// its context is current while it lives. Runs nest: end one before the one made before it.
class FreshRun {
 public:
  FreshRun() = default;
  FreshRun(const FreshRun&) = delete;
  FreshRun& operator=(const FreshRun&) = delete;

  engine::Context& context() { return context_; }

 private:
  engine::Context context_;
  engine::ContextScope scope_{context_};
};

// RUN_ALL_TESTS() with each test on a fresh engine context (a new run's clock, generator, input,
// screen, handles, settings and log, as a new process would have) and a context of the whole
// program around them, for what suites set up before their first test.
int RunAllTestsInFreshContexts();

}  // namespace test_support
