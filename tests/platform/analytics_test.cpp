#include "engine/platform/analytics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform_test_support.h"

namespace {

using engine::Analytics;
using engine::AnalyticsReport;
using engine::LogCapture;
using engine::ReadAnalytics;
using platform_test::ReadText;
using platform_test::TempDir;
using platform_test::WriteText;

TEST(Analytics, ReportsAreAppendedAsJsonLinesAndReadBack) {
  TempDir dir;
  // The folder does not exist yet.
  const std::string path = dir / "state/spinduel/analytics.jsonl";
  {
    Analytics earlier(path);
    ASSERT_TRUE(earlier.LevelStarted("1"));
  }
  Analytics analytics(path);
  analytics.SetVersion("0.2.0");
  ASSERT_TRUE(analytics.LevelStarted("7"));
  ASSERT_TRUE(analytics.LevelFinished(true, 0, "7"));

  const std::vector<AnalyticsReport> sent = analytics.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].kind, "level_started");
  EXPECT_EQ(sent[0].level, "7");
  EXPECT_FALSE(sent[0].completed.has_value());
  EXPECT_EQ(sent[1].kind, "level_finished");
  EXPECT_EQ(sent[1].completed, true);
  EXPECT_EQ(sent[1].score, 0);
  EXPECT_EQ(sent[0].session, sent[1].session);
  EXPECT_EQ(sent[0].session.size(), 32u);
  EXPECT_EQ(sent[0].time.size(), std::string("2025-03-01T14:05:09.123Z").size());
  // The stamp is this moment in UTC: read back, it lies within a few seconds of the clock.
  std::tm stamp{};
  int millis = -1;
  ASSERT_EQ(
      std::sscanf(sent[1].time.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &stamp.tm_year, &stamp.tm_mon,
                  &stamp.tm_mday, &stamp.tm_hour, &stamp.tm_min, &stamp.tm_sec, &millis),
      7)
      << sent[1].time;
  stamp.tm_year -= 1900;
  stamp.tm_mon -= 1;
  EXPECT_LE(std::abs(static_cast<double>(timegm(&stamp) - std::time(nullptr))), 5) << sent[1].time;
  EXPECT_TRUE(millis >= 0 && millis < 1000) << sent[1].time;

  const engine::AnalyticsFile file = ReadAnalytics(path);
  EXPECT_TRUE(file.ok);
  EXPECT_EQ(file.skippedLines, 0);
  ASSERT_EQ(file.reports.size(), 3u);
  EXPECT_EQ(file.reports[0].level, "1");
  // Reports from before the version was set carry none; later ones carry it.
  EXPECT_EQ(file.reports[0].version, "");
  EXPECT_EQ(sent[0].version, "0.2.0");
  EXPECT_NE(ReadText(path).find(R"("version":"0.2.0")"), std::string::npos);
  EXPECT_EQ(file.reports[1], sent[0]);
  EXPECT_EQ(file.reports[2], sent[1]);
  // The trace takes each report once.
  EXPECT_EQ(analytics.Take(), sent);
  EXPECT_TRUE(analytics.Take().empty());
}

TEST(Analytics, TornLastLineIsSkippedAndTheNextReportStaysWhole) {
  TempDir dir;
  const std::string path = dir / "analytics.jsonl";
  Analytics before(path);
  ASSERT_TRUE(before.LevelStarted("3"));
  ASSERT_TRUE(before.LevelFinished(true, 0, "3"));
  // A crash in the middle of the next line's write.
  AnalyticsReport torn = before.Sent()[0];
  torn.level = "4";
  const std::string line = Analytics::ToJsonLine(torn);
  WriteText(path, ReadText(path) + line.substr(0, line.size() / 2));

  {
    LogCapture log;
    const engine::AnalyticsFile file = ReadAnalytics(path);
    EXPECT_TRUE(file.ok);
    EXPECT_EQ(file.reports, before.Sent());
    EXPECT_EQ(file.skippedLines, 1);
    EXPECT_EQ(log.Count("line 3"), 1);
  }

  // The next run starts a fresh line rather than gluing its report to the torn one.
  Analytics after(path);
  ASSERT_TRUE(after.LevelStarted("4"));
  const engine::AnalyticsFile file = ReadAnalytics(path);
  std::vector<AnalyticsReport> expected = before.Sent();
  expected.push_back(after.Sent()[0]);
  EXPECT_EQ(file.reports, expected);
  EXPECT_EQ(file.skippedLines, 1);
}

// The file stays open between reports; one removed or replaced meanwhile (a player clearing
// the folder, a tool moving the log aside) still gets the next report under its name.
TEST(Analytics, AFileRemovedOrReplacedMeanwhileGetsTheNextReport) {
  TempDir dir;
  const std::string path = dir / "analytics.jsonl";
  Analytics analytics(path);
  ASSERT_TRUE(analytics.LevelStarted("1"));
  std::filesystem::remove(path);
  ASSERT_TRUE(analytics.LevelFinished(true, 0, "1"));
  engine::AnalyticsFile file = ReadAnalytics(path);
  ASSERT_EQ(file.reports.size(), 1u);
  EXPECT_EQ(file.reports[0], analytics.Sent()[1]);

  WriteText(dir / "other.jsonl", "");
  std::filesystem::rename(dir / "other.jsonl", path);
  ASSERT_TRUE(analytics.LevelStarted("2"));
  file = ReadAnalytics(path);
  ASSERT_EQ(file.reports.size(), 1u);
  EXPECT_EQ(file.reports[0], analytics.Sent()[2]);
}

// A queued report (a finished duel's) is handed to the worker, which writes it at once; the
// next report, a wait and the destructor wait for it first, so the file keeps the order of
// sending and holds every report once the instance is gone. A failed queued write is warned
// about, once, when it is waited for.
TEST(Analytics, QueuedReportsKeepTheirOrderAndAreAllWrittenByTheEnd) {
  // The same with the reports written on the caller's thread, as a headless run has them.
  for (const bool onWorker : {true, false}) {
    SCOPED_TRACE(onWorker ? "on a worker" : "on the caller's thread");
    TempDir dir;
    const std::string path = dir / "analytics.jsonl";
    std::vector<AnalyticsReport> sent;
    {
      Analytics analytics(path, onWorker);
      ASSERT_TRUE(analytics.LevelStarted("1"));
      analytics.QueueNextReport();
      ASSERT_TRUE(analytics.LevelFinished(true, 0, "1"));
      ASSERT_TRUE(analytics.LevelStarted("2"));
      analytics.QueueNextReport();
      ASSERT_TRUE(analytics.LevelFinished(false, 0, "2"));  // never waited for: the end does
      analytics.QueueNextReport();
      ASSERT_TRUE(analytics.LevelStarted("3"));
      sent = analytics.Sent();
    }
    const engine::AnalyticsFile file = ReadAnalytics(path);
    EXPECT_EQ(file.skippedLines, 0);
    EXPECT_EQ(file.reports, sent);

    Analytics broken(dir.path(), onWorker);  // a folder where the file should be
    LogCapture log;
    broken.QueueNextReport();
    EXPECT_TRUE(broken.LevelFinished(true, 0, "3")) << "handed over, not yet written";
    EXPECT_FALSE(broken.WaitForReports());
    EXPECT_EQ(log.Count("analytics: could not"), 1);
    EXPECT_TRUE(broken.WaitForReports());
    EXPECT_EQ(log.Count("analytics: could not"), 1);
  }
}

TEST(Analytics, DamagedLinesAreNotReports) {
  const char* const lines[] = {
      "",
      "not json",
      "[1, 2]",
      R"({"time":"t","session":"s","kind":"level_started"})",
      R"({"time":"t","session":"s","kind":"level_started","level":7})",
      R"({"time":"t","session":"s","version":2,"kind":"level_started","level":"7"})",
      R"({"time":"t","session":"s","kind":"level_lost","level":"7"})",
      R"({"time":"t","session":"s","kind":"level_finished","level":"7"})",
      R"({"time":"t","session":"s","kind":"level_finished","level":"7","completed":1,"score":0})",
      R"({"time":"t","session":"s","kind":"level_finished","level":"7","completed":true,"score":0.5})",
      R"({"time":"t","session":"s","kind":"level_finished","level":"7","completed":true,"score":2147483648})",
      R"({"time":"t","session":"s","kind":"level_finished","level":"7","completed":true,"score":18446744073709551615})",
  };
  for (const char* line : lines)
    EXPECT_FALSE(Analytics::FromJsonLine(line).has_value()) << line;
  EXPECT_TRUE(
      Analytics::FromJsonLine(
          R"({"time":"t","session":"s","kind":"level_finished","level":"7","completed":false,"score":-2147483648})")
          .has_value());
}

TEST(Analytics, UnwritableFileWarnsAndTheGameCarriesOn) {
  TempDir dir;
  // A folder where the file should be.
  Analytics analytics(dir.path());
  LogCapture log;
  EXPECT_FALSE(analytics.LevelStarted("2"));
  EXPECT_EQ(analytics.Sent().size(), 1u);
  EXPECT_EQ(log.Count("analytics: could not"), 1);
  EXPECT_FALSE(ReadAnalytics(dir / "missing.jsonl").ok);
}

// A file of reports just under the size at which it is rotated.
std::string ReportsOfSize(std::size_t bytes) {
  AnalyticsReport report;
  report.time = "2027-01-01T00:00:00.000Z";
  report.session = std::string(32, 'a');
  report.kind = Analytics::kLevelStarted;
  report.level = "1";
  const std::string line = Analytics::ToJsonLine(report) + "\n";
  std::string text;
  while (text.size() + line.size() <= bytes)
    text += line;
  return text;
}

// Reports past a MiB go on in a fresh file, the full one kept as the one rotation file: the last
// MiB or more is always there, in order, and neither file grows past the size.
TEST(Analytics, AFullFileIsRotatedKeepingTheLastMiBOfReports) {
  TempDir dir;
  const std::string path = dir / "analytics.jsonl";
  // About two and a half times the size in reports of some 130 bytes: the rotation file is
  // replaced once.
  const int sent = 20000;
  {
    Analytics analytics(path);
    for (int i = 0; i < sent; ++i)
      ASSERT_TRUE(analytics.LevelStarted(std::to_string(i)));
  }
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"analytics.jsonl", "analytics.jsonl.1"}));
  const auto older = ReadAnalytics(path + ".1");
  const auto newer = ReadAnalytics(path);
  ASSERT_TRUE(older.ok && newer.ok);
  EXPECT_EQ(older.skippedLines + newer.skippedLines, 0);
  EXPECT_LE(std::filesystem::file_size(path + ".1"), Analytics::kRotateBytes);
  EXPECT_LE(std::filesystem::file_size(path), Analytics::kRotateBytes);
  EXPECT_GE(std::filesystem::file_size(path + ".1") + std::filesystem::file_size(path),
            Analytics::kRotateBytes);
  std::vector<AnalyticsReport> kept = older.reports;
  kept.insert(kept.end(), newer.reports.begin(), newer.reports.end());
  ASSERT_FALSE(kept.empty());
  for (std::size_t k = 0; k < kept.size(); ++k)
    ASSERT_EQ(kept[k].level, std::to_string(sent - static_cast<int>(kept.size() - k))) << k;
}

// Only the game's own files of reports are renamed or replaced: with anything else at either
// name the reports go on into the file as it is, after one warning, and nothing is touched.
TEST(Analytics, WhatIsNotAFileOfReportsIsNotRotated) {
  enum class Other { NotReportsAsOlder, FolderAsOlder, LinkAsOlder, LinkAsTheFile, NotReports };
  for (const Other other : {Other::NotReportsAsOlder, Other::FolderAsOlder, Other::LinkAsOlder,
                            Other::LinkAsTheFile, Other::NotReports}) {
    SCOPED_TRACE(static_cast<int>(other));
    TempDir dir;
    const std::string path = dir / "analytics.jsonl";
    const std::string full = ReportsOfSize(Analytics::kRotateBytes - 10);
    std::string file = path;
    switch (other) {
      case Other::NotReportsAsOlder:
        WriteText(path + ".1", "my notes\n");
        break;
      case Other::FolderAsOlder:
        std::filesystem::create_directory(path + ".1");
        break;
      case Other::LinkAsOlder:
        WriteText(dir / "elsewhere.jsonl", full);
        std::filesystem::create_symlink(dir / "elsewhere.jsonl", path + ".1");
        break;
      case Other::LinkAsTheFile:
        file = dir / "target.jsonl";
        std::filesystem::create_symlink(file, path);
        break;
      case Other::NotReports:
        break;
    }
    WriteText(file, other == Other::NotReports ? "notes\n" + full : full);
    const std::vector<std::string> before = dir.List();
    LogCapture log;
    {
      Analytics analytics(path);
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(analytics.LevelStarted(std::to_string(i)));
    }
    EXPECT_EQ(log.Count("is not rotated"), 1);
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(ReadAnalytics(path).reports.back().level, "2");
    EXPECT_GT(std::filesystem::file_size(file), Analytics::kRotateBytes);
    if (other == Other::NotReportsAsOlder) {
      EXPECT_EQ(ReadText(path + ".1"), "my notes\n");
    }
    if (other == Other::LinkAsOlder) {
      EXPECT_TRUE(std::filesystem::is_symlink(path + ".1"));
    }
  }
}

// A long session keeps its newest reports in memory, not all of them; Take still hands out
// each kept report once.
TEST(Analytics, KeepsOnlyTheNewestReportsInMemory) {
  Analytics analytics;
  analytics.LevelStarted("0");
  EXPECT_EQ(analytics.Take().size(), 1u);
  const int sent = 1000;
  for (int i = 1; i < sent; ++i)
    analytics.LevelStarted(std::to_string(i));
  const std::vector<AnalyticsReport>& kept = analytics.Sent();
  ASSERT_FALSE(kept.empty());
  ASSERT_LE(kept.size(), Analytics::kKeptReports);
  for (std::size_t k = 0; k < kept.size(); ++k)
    EXPECT_EQ(kept[k].level, std::to_string(sent - kept.size() + k)) << k;
  EXPECT_EQ(analytics.Take(), kept);
  EXPECT_TRUE(analytics.Take().empty());
  analytics.LevelFinished(true, 0, "1000");
  ASSERT_EQ(analytics.Take().size(), 1u);
}

}  // namespace
