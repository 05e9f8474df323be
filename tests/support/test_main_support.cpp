#include <gtest/gtest.h>

#include "support/fresh_context_support.h"

// The main of every test program that has none of its own.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return test_support::RunAllTestsInFreshContexts();
}
