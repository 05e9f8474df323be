#include "platform_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform_test {

ProgramRun RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
  TempDir outputs;
  const std::string outPath = outputs / "out";
  const std::string errPath = outputs / "err";
  ProgramRun run;
  const pid_t child = fork();
  if (child < 0)
    return run;
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(126);
    // A stream that refuses every write, as a full disk or a closed terminal does.
    if (options.unwritableStdout) {
      const int readOnly = open(outPath.c_str(), O_RDONLY);
      if (readOnly < 0 || dup2(readOnly, 1) < 0)
        _exit(126);
    }
    for (const std::string& name : options.unsetEnv)
      unsetenv(name.c_str());
    for (const auto& [name, value] : options.setEnv)
      setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (done == child && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  return run;
}

// Records the step, then applies the armed action: Fail returns the error without running the real
// operation, Kill runs it first and then ends the process.
template <typename Real>
int FaultyFileOps::Run(Step step, Real real) {
  calls.push_back(step);
  if (action_ == Action::Fail && step == step_)
    return err_;
  const int result = real();
  if (action_ == Action::Kill && step == step_)
    raise(SIGKILL);
  return result;
}

int FaultyFileOps::OpenTemp(const std::string& path, int& fd) {
  tempPath = path;
  return Run(Step::OpenTemp, [&] { return FileOps::OpenTemp(path, fd); });
}

int FaultyFileOps::Write(int fd, std::string_view data) {
  // Both Fail and Kill write the first half, 5 bytes of 10, and skip Run, so the call is recorded
  // here by hand.
  if (action_ != Action::None && step_ == Step::Write) {
    // A full disk or a crash usually comes after part of the data is down.
    calls.push_back(Step::Write);
    FileOps::Write(fd, data.substr(0, data.size() / 2));
    if (action_ == Action::Kill)
      raise(SIGKILL);
    return err_;
  }
  return Run(Step::Write, [&] { return FileOps::Write(fd, data); });
}

int FaultyFileOps::SyncFile(int fd) {
  return Run(Step::SyncFile, [&] { return FileOps::SyncFile(fd); });
}

int FaultyFileOps::Close(int fd) {
  // Run would return without closing and leak the descriptor, so a failing close is done here.
  if (action_ == Action::Fail && step_ == Step::Close) {
    // The descriptor is gone even when close reports an error.
    calls.push_back(Step::Close);
    FileOps::Close(fd);
    return err_;
  }
  return Run(Step::Close, [&] { return FileOps::Close(fd); });
}

int FaultyFileOps::Rename(const std::string& from, const std::string& to) {
  return Run(Step::Rename, [&] { return FileOps::Rename(from, to); });
}

int FaultyFileOps::SyncDir(const std::string& dir) {
  return Run(Step::SyncDir, [&] { return FileOps::SyncDir(dir); });
}

int FaultyFileOps::ReadFile(const std::string& path, std::size_t limit, std::string& out) {
  if (readError != 0)
    return readError;
  return FileOps::ReadFile(path, limit, out);
}

// An error that is set wins and leaves the occupy flag untouched. Otherwise the flag works once:
// the target is created just before the real call, and a later attempt finds its name free of this
// interference. These calls are not added to calls.
template <typename Real>
int FaultyFileOps::KeepAside(const std::string& to, Real real) {
  if (renameNoReplaceError != 0)
    return renameNoReplaceError;
  if (occupyNextCorruptName) {
    occupyNextCorruptName = false;
    WriteText(to, "an earlier copy");
  }
  return real();
}

int FaultyFileOps::RenameNoReplace(const std::string& from, const std::string& to) {
  return KeepAside(to, [&] { return FileOps::RenameNoReplace(from, to); });
}

int FaultyFileOps::LinkNoReplace(const std::string& from, const std::string& to) {
  return KeepAside(to, [&] { return FileOps::LinkNoReplace(from, to); });
}

}  // namespace platform_test
