#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

std::string Read(const std::filesystem::path& path);
// Single quotes keep every argument whole in the shell.
std::string Quote(const std::string& s);

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs of the program in a folder of the test's own, removed after the test.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program's command line with `args`; its settings and analytics go to this folder unless
  // `files` is false.
  std::string Command(const std::vector<std::string>& args, bool files = true) const;
  ProgramRun Spinduel(const std::vector<std::string>& args, bool files = true) const;

  std::filesystem::path dir;
};

}  // namespace apptest
