#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One analytics report, as sent and as read back.
struct AnalyticsReport {
  std::string time;               // UTC, ISO 8601 with milliseconds: "2025-03-01T14:05:09.123Z"
  std::string session;            // random id of the process run that sent it, 32 hex digits
  std::string version;            // the game's version; empty (and not written) when not set
  std::string kind;               // "level_started" or "level_finished"
  std::string level;              // the level number as decimal text
  std::optional<bool> completed;  // level_finished only
  std::optional<int> score;       // level_finished only

  bool operator==(const AnalyticsReport&) const = default;
};

// Level start and finish reports, appended as JSON lines to a file:
//   {"time":"…","session":"…","version":"0.2.0","kind":"level_started","level":"7"}
//   {"time":"…","session":"…","version":"0.2.0","kind":"level_finished","level":"7",
//    "completed":true,"score":0}
// Each line goes out in one write() on a file opened for appending, so a crash leaves at most
// a cut-off last line, which ReadAnalytics skips.
class Analytics {
 public:
  static constexpr const char* kLevelStarted = "level_started";
  static constexpr const char* kLevelFinished = "level_finished";

  // In memory only: reports are kept in Sent() and written nowhere.
  Analytics();
  // Without `onWorker` the queued reports are written on the caller's thread when they are
  // started: a run with no frame to keep smooth (headless) starts no thread and waits for none.
  explicit Analytics(std::string path, bool onWorker = true);
  ~Analytics();

  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // $XDG_STATE_HOME/spinduel/analytics.jsonl, or ~/.local/state/spinduel/analytics.jsonl when
  // XDG_STATE_HOME is unset (or not absolute); "" when neither it nor HOME is usable.
  static std::string DefaultPath();

  // The one the game reports to: the one given to SetCurrent, else the run's own in-memory
  // instance (so tests never write to the player's file by accident).
  static Analytics& Current();
  // Does not take ownership; nullptr goes back to the in-memory instance. Returns the previous one.
  static Analytics* SetCurrent(Analytics* analytics);

  // The id of this process run, drawn once from the system's entropy (not from the game's seeded
  // generator, which must stay untouched by reporting).
  static const std::string& SessionId();

  // Both record the report, then append it to the file. They return false, with a warning in the
  // log, when the line could not be written; the game carries on either way.
  bool LevelStarted(std::string_view level);
  bool LevelFinished(bool completed, int score, std::string_view level);

  // The next report is appended by a worker thread, for a moment that must not stall (the
  // frame of a finished duel, inside the physics' contact dispatch): it is recorded and handed
  // over, and the worker starts on it at once; its send returns true. Without a worker it is
  // written there and then. A failed write is logged by the next report, WaitForReports() or
  // the destructor, each of which first waits for the queued reports, so the file keeps the
  // order in which reports were sent and has them all when the instance is gone.
  void QueueNextReport() { queueNext_ = true; }
  // False when a queued report could not be written.
  bool WaitForReports();

  // The reports sent through this instance, the last kKeptReports of them: a game played for
  // hours without a reader must not grow its memory with every duel. The trace takes them every
  // frame, so a few dozen are plenty, and the memory they hold levels off within as many duels.
  static constexpr std::size_t kKeptReports = 64;
  const std::vector<AnalyticsReport>& Sent() const { return sent_; }
  // The reports sent since the last Take() (of those still kept), for the per-frame trace.
  std::vector<AnalyticsReport> Take();

  const std::string& path() const { return path_; }
  // Stamped on every report from now on, so that figures can be told apart by release.
  void SetVersion(std::string version) { version_ = std::move(version); }

  // A file that a report would take past this size is first renamed to "<file>.1" (in place of
  // the one before), so the last MiB or more of reports is kept and the two files stay bounded.
  // Only files of reports are renamed or replaced: anything else at either name stops rotating,
  // with one warning, and the reports go on being appended.
  static constexpr std::size_t kRotateBytes = std::size_t{1} << 20;

  // One JSON line, without the newline.
  static std::string ToJsonLine(const AnalyticsReport& report);
  // Parses one line; nullopt when it is not a whole, valid report.
  static std::optional<AnalyticsReport> FromJsonLine(std::string_view line);

 private:
  bool Send(AnalyticsReport report);
  struct Failure {
    const char* what = nullptr;  // the step that failed, as the warning names it
    int err = 0;
  };
  class Writer;
  bool Append(const std::string& line);
  Failure AppendLine(const std::string& line);
  bool Warn(const Failure& failure) const;
  // Renames the open file (seen as `open`) over "<file>.1" when both are ours; false when not.
  bool Rotate(const struct stat& open);
  void CloseFile();

  std::string path_;
  std::string version_;
  std::vector<AnalyticsReport> sent_;
  std::size_t taken_ = 0;
  int fd_ = -1;                 // the file, kept open between reports
  bool rotateRefused_ = false;  // warned once that the file is not rotated
  bool queueNext_ = false;
  bool queued_ = false;             // reports handed to the writer and not yet waited for
  std::unique_ptr<Writer> writer_;  // with a file: the worker of the queued reports
};

// The reports in an analytics file, in order. A line that is not a valid report (the cut-off
// last line after a crash, or anything damaged) is skipped with a warning in the log and counted;
// the lines around it are kept. A missing or unreadable file gives no reports and ok = false.
struct AnalyticsFile {
  std::vector<AnalyticsReport> reports;
  int skippedLines = 0;
  bool ok = false;
};
AnalyticsFile ReadAnalytics(const std::string& path);

}  // namespace engine
