#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/file_ops.h"
#include "support/temp_dir_support.h"

namespace platform_test {

using test_support::ReadText;
using test_support::TempDir;
using test_support::WriteText;

// Runs a program to its end, with the output of each stream in out and err.
struct ProgramRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
  bool timedOut = false;
};
struct RunOptions {
  // Killed after this long (status -1, timedOut): a hang fails the test instead of stalling it.
  int timeoutSeconds = 120;
  std::vector<std::string> unsetEnv;
  // Set in the program's environment (after unsetEnv), as NAME and value.
  std::vector<std::pair<std::string, std::string>> setEnv;
  bool unwritableStdout = false;
};
ProgramRun RunProgram(const std::vector<std::string>& args, const RunOptions& options = {});

// Real file operations that can fail a chosen step with an errno value, or kill the process
// with SIGKILL right after the step has run (a write is killed half way). It records every step
// it is asked to do.
class FaultyFileOps : public engine::FileOps {
 public:
  enum class Action { None, Fail, Kill };

  void Arm(Step step, Action action, int err = 0) {
    step_ = step;
    action_ = action;
    err_ = err;
  }
  void Disarm() { action_ = Action::None; }

  std::vector<Step> calls;
  std::string tempPath;
  // When set, the next keep-aside (LinkNoReplace or RenameNoReplace) finds its target taken by
  // a file of this content.
  bool occupyNextCorruptName = false;
  // When non-zero, keeping aside fails with it; ReadFile likewise with readError.
  int renameNoReplaceError = 0;
  int readError = 0;

  int OpenTemp(const std::string& path, int& fd) override;
  int Write(int fd, std::string_view data) override;
  int SyncFile(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int SyncDir(const std::string& dir) override;
  int ReadFile(const std::string& path, std::size_t limit, std::string& out) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int LinkNoReplace(const std::string& from, const std::string& to) override;

 private:
  template <typename Real>
  int Run(Step step, Real real);
  template <typename Real>
  int KeepAside(const std::string& to, Real real);

  Step step_ = Step::OpenTemp;
  Action action_ = Action::None;
  int err_ = 0;
};

}  // namespace platform_test
