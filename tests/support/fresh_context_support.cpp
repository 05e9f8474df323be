#include "support/fresh_context_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/context.h"

namespace test_support {
namespace {

class FreshContext : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    context_ = std::make_unique<engine::Context>();
    scope_ = std::make_unique<engine::ContextScope>(*context_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    scope_.reset();
    context_.reset();
  }

 private:
  std::unique_ptr<engine::Context> context_;
  std::unique_ptr<engine::ContextScope> scope_;
};

}  // namespace

int RunAllTestsInFreshContexts() {
  engine::Context program;
  engine::ContextScope scope(program);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshContext);
  return RUN_ALL_TESTS();
}

}  // namespace test_support
