#include "app/quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

namespace app {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The first quit signal, 0 before any.
std::atomic<int> g_requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written inside a signal handler");
// Written by the handler, so that a sleep in another thread wakes at once; -1 when not installed.
int g_wakeRead = -1;
int g_wakeWrite = -1;

void OnQuitSignal(int signal) {
  if (g_requested.exchange(signal) != 0) {
    // Asked again while quitting: end now, with the signal's own status. The signal is blocked
    // until this handler returns, and then ends the program.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    return;
  }
  const int saved = errno;
  const char byte = 0;
  if (write(g_wakeWrite, &byte, 1) < 0) {
    // A full pipe already wakes every sleep.
  }
  errno = saved;
}

}  // namespace

void QuitSignals::Install() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wakeRead = fds[0];
    g_wakeWrite = fds[1];
  }
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  // One handler at a time; other threads' system calls carry on rather than fail with EINTR.
  sigemptyset(&action.sa_mask);
  for (int signal : kQuitSignals)
    sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (int signal : kQuitSignals) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

bool QuitSignals::Requested() {
  return g_requested.load() != 0;
}

void QuitSignals::SleepUntil(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  if (g_wakeRead < 0) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  // The pipe stays readable once written, so a signal that comes between the check and the wait
  // still ends the wait.
  while (!Requested()) {
    const auto left = duration_cast<nanoseconds>(deadline - steady_clock::now()).count();
    if (left <= 0)
      return;
    const timespec wait{static_cast<time_t>(left / 1'000'000'000),
                        static_cast<long>(left % 1'000'000'000)};
    pollfd wake{g_wakeRead, POLLIN, 0};
    ppoll(&wake, 1, &wait, nullptr);
  }
}

}  // namespace app
