#include "support/game_process_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {

GameProcess::GameProcess(const std::vector<std::string>& args, const std::string& outPath,
                         const std::string& errPath, const std::map<std::string, std::string>& env,
                         long long fileSizeLimit) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('='))))
      environment.push_back(entry);
  }
  for (const auto& [name, value] : env)
    environment.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment)
    envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  // Everything the child needs is made before the fork: between fork and exec it may only make
  // system calls, the test having other threads.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(errno));
  if (pid_ == 0) {
    // Never outlives the test, even one that dies half way.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(127);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ})
      sigaction(signal, &fallback, nullptr);
    if (fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  if (!Ended()) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void GameProcess::Signal(int signal) const {
  kill(pid_, signal);
}

int GameProcess::Wait() {
  if (!reaped_) {
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  return status_;
}

bool GameProcess::Ended() {
  if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_)
    reaped_ = true;
  return reaped_;
}

// The top-level keys of a record are found as text, so that a watcher keeps up with the frames
// of a headless run; a log line's quotes are escaped, so no text inside one matches.
bool GameProcess::EndsWithin(Clock::duration limit) {
  const auto until = Clock::now() + limit;
  while (!Ended()) {
    if (Clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

long RecordFrame(const std::string& record) {
  constexpr std::string_view kKey = ",\"frame\":";
  const std::size_t at = record.find(kKey);
  return at == std::string::npos ? 0 : std::atol(record.c_str() + at + kKey.size());
}

bool RecordStarted(const std::string& record) {
  return record.find(",\"started\":true") != std::string::npos;
}

bool RecordWon(const std::string& record) {
  return record.find(",\"won\":true") != std::string::npos;
}

bool TraceFollower::Poll() {
  std::ifstream in(path_, std::ios::binary);
  if (!in)
    return false;
  in.seekg(static_cast<std::streamoff>(offset_));
  std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (added.empty())
    return false;
  offset_ += added.size();
  partial_ += added;
  const auto now = Clock::now();
  bool came = false;
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    last_ = partial_.substr(0, end);
    partial_.erase(0, end + 1);
    frames_ = RecordFrame(last_);
    seenAt_ = now;
    came = true;
    if (wonFrame_ == 0 && RecordWon(last_)) {
      wonFrame_ = frames_;
      wonSeenAt_ = now;
    }
  }
  return came;
}

bool TraceFollower::WaitFor(const std::function<bool(const std::string& record)>& done,
                            GameProcess& game, Clock::duration limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    if (Poll() && done(last_))
      return true;
    if (game.Ended() || Clock::now() >= until) {
      Poll();
      return !last_.empty() && done(last_);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

Display::Display(bool ofItsOwn) {
  const char* display = std::getenv("DISPLAY");
  if (!ofItsOwn && display && *display) {
    name_ = display;
    return;
  }
  if (access("/usr/bin/Xvfb", X_OK) != 0)
    return;
  // Xvfb picks a free display number and writes it to the pipe once it listens.
  int fds[2];
  if (pipe(fds) != 0)
    return;
  const std::string fd = std::to_string(fds[1]);
  try {
    server_ = std::make_unique<GameProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"},
        "/dev/null", "/dev/null");
  } catch (const std::runtime_error&) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (!number.empty())
    name_ = ":" + number;
}

Display::~Display() {
  if (server_)
    server_->Signal(SIGTERM);
}

std::map<std::string, std::string> WindowEnvironment(const std::string& display) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {{"DISPLAY", display},
          {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
}

}  // namespace test_support
