#include "engine/platform/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/platform/file_ops.h"
#include "engine/platform/sleeping_worker.h"
#include "engine/platform/xdg_path.h"

namespace engine {
namespace {

// Analytics files grow for as long as the game is played; reading back is for tools and tests.
constexpr std::size_t kMaxReadSize = std::size_t{256} << 20;

// Written by hand from the calendar arithmetic: gmtime_r, strftime and snprintf take a lock and
// parse formats, a cost that lands in the frame of a won duel.
std::string UtcNow() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char text[] = "-00-00T00:00:00.000Z";
  const auto put = [&text](int at, int width, long long value) {
    for (int i = at + width - 1; i >= at; --i, value /= 10)
      text[i] = static_cast<char>('0' + value % 10);
  };
  put(1, 2, static_cast<unsigned>(date.month()));
  put(4, 2, static_cast<unsigned>(date.day()));
  put(7, 2, time.hours().count());
  put(10, 2, time.minutes().count());
  put(13, 2, time.seconds().count());
  put(16, 3, time.subseconds().count());
  return std::to_string(static_cast<int>(date.year())) + text;
}

std::string NewSessionId() {
  uint32_t words[4] = {};
  try {
    std::random_device device;
    for (uint32_t& w : words)
      w = device();
  } catch (const std::exception&) {
    // No entropy source: time and process id still tell runs apart.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::seed_seq seq{static_cast<uint32_t>(ts.tv_sec), static_cast<uint32_t>(ts.tv_nsec),
                      static_cast<uint32_t>(::getpid())};
    seq.generate(std::begin(words), std::end(words));
  }
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
  return text;
}

// Whether the file open as `fd` starts with a whole report: a file of reports, not something
// else that happens to have the name.
bool StartsWithReport(int fd) {
  char head[4096];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n <= 0)
    return false;
  const std::string_view text(head, static_cast<std::size_t>(n));
  const std::size_t end = text.find('\n');
  return end != std::string_view::npos && Analytics::FromJsonLine(text.substr(0, end));
}

}  // namespace

Analytics::Analytics() = default;

// Appends the reports handed over, in order, once woken; sleeps between them. It also turns them
// into text, which costs more than the rest of a finished duel's report.
class Analytics::Writer {
 public:
  Writer(Analytics& analytics, bool onWorker)
      : analytics_(analytics), worker_(onWorker, [this](std::unique_lock<std::mutex>& lock) {
          busy_ = true;
          writing_.swap(reports_);
          lock.unlock();
          const Failure failure = WriteAll(writing_);
          lock.lock();
          Keep(failure);
          busy_ = false;
        }) {}
  // The thread starts on it at once; without one it is written here.
  void Write(AnalyticsReport report) {
    if (!worker_.onThread()) {
      std::vector<AnalyticsReport> one{std::move(report)};
      Keep(WriteAll(one));
      return;
    }
    {
      std::lock_guard lock(worker_.mutex());
      reports_.push_back(std::move(report));
    }
    worker_.Wake();
  }
  // Waits until what is handed over is written; the first failure since the last wait, if any.
  Failure Wait() {
    std::unique_lock lock(worker_.mutex());
    worker_.wake().wait(lock, [this] { return reports_.empty() && !worker_.woken() && !busy_; });
    return std::exchange(failure_, Failure{});
  }

 private:
  // Appends the reports in order and empties the list; the first failure, if any.
  Failure WriteAll(std::vector<AnalyticsReport>& reports) {
    Failure failure;
    for (const AnalyticsReport& report : reports) {
      const Failure f = analytics_.AppendLine(ToJsonLine(report) + "\n");
      if (f.err != 0 && failure.err == 0)
        failure = f;
    }
    reports.clear();
    return failure;
  }

  // The first failure since the last wait is the one reported.
  void Keep(const Failure& failure) {
    if (failure_.err == 0)
      failure_ = failure;
  }

  Analytics& analytics_;
  std::vector<AnalyticsReport> reports_;  // handed over, not yet taken by the thread
  std::vector<AnalyticsReport> writing_;  // the thread's own
  bool busy_ = false;
  Failure failure_;
  SleepingWorker worker_;  // last: its thread starts once the rest is set up, and ends first
};

Analytics::Analytics(std::string path, bool onWorker) : path_(std::move(path)) {
  if (!path_.empty())
    writer_ = std::make_unique<Writer>(*this, onWorker);
}

std::string Analytics::DefaultPath() {
  return XdgPath("XDG_STATE_HOME", "/.local/state", "analytics.jsonl");
}

Analytics& Analytics::Current() {
  return Context::Current().Get<Analytics>();
}

Analytics* Analytics::SetCurrent(Analytics* analytics) {
  return Context::Current().Use<Analytics>(analytics);
}

const std::string& Analytics::SessionId() {
  static const std::string id = NewSessionId();
  return id;
}

bool Analytics::LevelStarted(std::string_view level) {
  AnalyticsReport report;
  report.kind = kLevelStarted;
  report.level = std::string(level);
  return Send(std::move(report));
}

bool Analytics::LevelFinished(bool completed, int score, std::string_view level) {
  AnalyticsReport report;
  report.kind = kLevelFinished;
  report.level = std::string(level);
  report.completed = completed;
  report.score = score;
  return Send(std::move(report));
}

std::vector<AnalyticsReport> Analytics::Take() {
  std::vector<AnalyticsReport> taken(sent_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                     sent_.end());
  taken_ = sent_.size();
  return taken;
}

bool Analytics::Send(AnalyticsReport report) {
  report.time = UtcNow();
  report.session = SessionId();
  report.version = version_;
  if (Log::Wants(LogLevel::Debug))
    Log::Debug("analytics", ToJsonLine(report));
  if (sent_.size() >= kKeptReports) {
    // Drop the older half at once, so the copying is paid once per many reports.
    const std::size_t dropped = sent_.size() / 2;
    sent_.erase(sent_.begin(), sent_.begin() + static_cast<std::ptrdiff_t>(dropped));
    taken_ = taken_ > dropped ? taken_ - dropped : 0;
  }
  sent_.push_back(std::move(report));
  const bool queue = std::exchange(queueNext_, false);
  if (path_.empty())
    return true;
  if (queue) {
    writer_->Write(sent_.back());
    queued_ = true;
    return true;
  }
  WaitForReports();
  return Append(ToJsonLine(sent_.back()) + "\n");
}

Analytics::~Analytics() {
  WaitForReports();
  writer_.reset();
  CloseFile();
}

bool Analytics::WaitForReports() {
  if (!queued_)
    return true;
  queued_ = false;
  return Warn(writer_->Wait());
}

bool Analytics::Warn(const Failure& failure) const {
  if (failure.err == 0)
    return true;
  Log::Warning("analytics", "could not " + std::string(failure.what) + " " + path_ + ": " +
                                std::strerror(failure.err));
  return false;
}

void Analytics::CloseFile() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
}

bool Analytics::Append(const std::string& line) {
  return Warn(AppendLine(line));
}

// On the caller's thread, or on the writer's while reports are queued (nothing else touches the
// file then: every other report waits for them first).
Analytics::Failure Analytics::AppendLine(const std::string& line) {
  const auto fail = [](const char* what, int err) { return Failure{what, err}; };
  // The file stays open between reports, so a report costs one write, not a walk of the path,
  // an open and a close as well. A file removed or replaced meanwhile is opened again by name.
  struct stat st {};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || st.st_nlink == 0))
    CloseFile();
  // A file this report would take past the size is rotated once and a fresh one made.
  for (int pass = 0; pass < 2; ++pass) {
    if (fd_ < 0) {
      if (int err = FileOps::Posix().MakeDirs(ParentDir(path_)); err != 0)
        return fail("create the folder of", err);
      // Non-blocking so that a FIFO at the path cannot hang the game; readable too, to look at
      // the last byte before appending.
      fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
      if (fd_ < 0)
        return fail("open", errno);
      if (::fstat(fd_, &st) != 0) {
        const int statErr = errno;
        CloseFile();
        return fail("append to", statErr);
      }
    }
    if (pass == 1 || !S_ISREG(st.st_mode) || st.st_size == 0 ||
        static_cast<uint64_t>(st.st_size) + line.size() <= kRotateBytes || !Rotate(st))
      break;
    CloseFile();
  }
  if (!S_ISREG(st.st_mode)) {
    CloseFile();
    return fail("append to", EINVAL);
  }
  std::string data;
  // After a crash cut the last line short, start on a fresh line so this report stays whole.
  char last = '\n';
  if (st.st_size > 0 && ::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n')
    data = "\n";
  data += line;

  std::string_view rest = data;
  int err = 0;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    // A short write (disk nearly full) is finished rather than left cut off.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (err != 0) {
    CloseFile();  // the next report starts afresh
    return fail("append to", err);
  }
  return {};
}

bool Analytics::Rotate(const struct stat& open) {
  if (rotateRefused_)
    return false;
  const std::string older = path_ + ".1";
  const auto refuse = [&](const std::string& why) {
    rotateRefused_ = true;
    Log::Warning("analytics", path_ + " is over 1 MiB and is not rotated (" + why +
                                  "); the reports go on into it");
    return false;
  };
  // The name must still be the open file itself, not a link to it or another file since.
  struct stat named {};
  if (::lstat(path_.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      named.st_dev != open.st_dev || named.st_ino != open.st_ino)
    return refuse("it is not a plain file at its own name");
  if (!StartsWithReport(fd_))
    return refuse("it does not start with a report");
  const int old = ::open(older.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (old < 0 && errno != ENOENT)
    return refuse(older + (errno == ELOOP
                               ? " is a link, which is not followed"
                               : " cannot be opened: " + std::string(std::strerror(errno))));
  if (old >= 0) {
    struct stat st {};
    const bool reports = ::fstat(old, &st) == 0 && S_ISREG(st.st_mode) && StartsWithReport(old);
    ::close(old);
    if (!reports)
      return refuse(older + " is not a file of reports, and it is left untouched");
  }
  if (::rename(path_.c_str(), older.c_str()) != 0)
    return refuse("cannot rename it to " + older + ": " + std::strerror(errno));
  return true;
}

std::string Analytics::ToJsonLine(const AnalyticsReport& report) {
  nlohmann::ordered_json line;
  line["time"] = report.time;
  line["session"] = report.session;
  if (!report.version.empty())
    line["version"] = report.version;
  line["kind"] = report.kind;
  line["level"] = report.level;
  if (report.completed)
    line["completed"] = *report.completed;
  if (report.score)
    line["score"] = *report.score;
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<AnalyticsReport> Analytics::FromJsonLine(std::string_view text) {
  const nlohmann::json line = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!line.is_object())
    return std::nullopt;
  const auto stringField = [&](const char* name, std::string& out) {
    const auto it = line.find(name);
    if (it == line.end() || !it->is_string())
      return false;
    out = it->get<std::string>();
    return true;
  };
  AnalyticsReport report;
  if (!stringField("time", report.time) || !stringField("session", report.session) ||
      !stringField("kind", report.kind) || !stringField("level", report.level)) {
    return std::nullopt;
  }
  // Reports written before versions were stamped have none.
  if (line.contains("version") && !stringField("version", report.version))
    return std::nullopt;
  if (report.kind == kLevelFinished) {
    const auto completed = line.find("completed");
    const auto score = line.find("score");
    if (completed == line.end() || !completed->is_boolean() || score == line.end() ||
        !score->is_number_integer()) {
      return std::nullopt;
    }
    const auto value = score->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max() ||
        (score->is_number_unsigned() && score->get<uint64_t>() > 0x7fffffffu)) {
      return std::nullopt;
    }
    report.completed = completed->get<bool>();
    report.score = static_cast<int>(value);
  } else if (report.kind != kLevelStarted) {
    return std::nullopt;
  }
  return report;
}

AnalyticsFile ReadAnalytics(const std::string& path) {
  AnalyticsFile file;
  std::string text;
  if (int err = FileOps::Posix().ReadFile(path, kMaxReadSize, text); err != 0) {
    Log::Warning("analytics", "could not read " + path + ": " + std::strerror(err));
    return file;
  }
  file.ok = true;
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string_view line(text.data() + start, end - start);
    ++lineNumber;
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
      continue;
    if (auto report = Analytics::FromJsonLine(line)) {
      file.reports.push_back(std::move(*report));
    } else {
      ++file.skippedLines;
      Log::Warning("analytics", "" + path + " line " + std::to_string(lineNumber) +
                                    " is not a whole report; skipped");
    }
  }
  return file;
}

}  // namespace engine
