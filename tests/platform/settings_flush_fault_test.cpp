#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "platform_test_support.h"

namespace {

using engine::FileOps;
using engine::LogCapture;
using engine::LogLevel;
using engine::SettingsStore;
using platform_test::FaultyFileOps;
using platform_test::TempDir;
using Values = std::map<std::string, int32_t, std::less<>>;

const Values kOld = {{"haptic", 1}, {"level", 4}};
// Longer than the old file, so that a half-written one could not pass for it.
const Values kNew = {{"haptic", 0}, {"level", 5}, {"unlocked", 123456}};

void Store(SettingsStore& store, const Values& values) {
  store.DeleteAll();
  for (const auto& [key, value] : values)
    store.SetInt(key, value);
}

// Flushes kNew to `path` in a child process that is killed at `step`.
void FlushKilledAt(const std::string& path, FileOps::Step step) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FaultyFileOps ops;
    ops.Arm(step, FaultyFileOps::Action::Kill);
    SettingsStore store(path, ops);
    Store(store, kNew);
    store.Flush();
    _exit(3);  // the kill never came
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

// What a fresh store reads from `path`: the values, with no warning and no copy kept aside.
Values ReadBack(const std::string& path) {
  LogCapture log;
  SettingsStore again(path);
  EXPECT_TRUE(again.corruptCopy().empty());
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  return again.values();
}

// A kill (err 0), an I/O error or a full disk at one step of a flush.
struct Fault {
  FileOps::Step step;
  int err;
};

std::string FaultName(const testing::TestParamInfo<Fault>& info) {
  std::string name = FileOps::StepName(info.param.step);
  name += info.param.err == 0 ? "_kill" : info.param.err == EIO ? "_eio" : "_enospc";
  for (char& c : name)
    c = c == ' ' ? '_' : c;
  return name;
}

class SettingsFlushFault : public testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    SettingsStore first(path);
    Store(first, kOld);
    ASSERT_TRUE(first.Flush());
  }

  TempDir dir;
  const std::string path = dir / "settings.json";
};

TEST_P(SettingsFlushFault, LeavesTheOldOrTheNewValues) {
  const Fault fault = GetParam();
  // Until the rename the old file stands; from it on, the new one.
  const bool replaced =
      fault.err == 0 ? fault.step >= FileOps::Step::Rename : fault.step == FileOps::Step::SyncDir;

  if (fault.err == 0) {
    ASSERT_NO_FATAL_FAILURE(FlushKilledAt(path, fault.step));
    EXPECT_EQ(ReadBack(path), replaced ? kNew : kOld);
    return;
  }

  FaultyFileOps ops;
  SettingsStore store(path, ops);
  Store(store, kNew);
  ops.Arm(fault.step, FaultyFileOps::Action::Fail, fault.err);
  {
    LogCapture log;
    EXPECT_FALSE(store.Flush());
    ASSERT_EQ(log.Lines().size(), 1u);
    const engine::Log::Line& line = log.Lines()[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_NE(line.text.find(path), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(std::strerror(fault.err)), std::string::npos) << line.text;
  }
  // No temporary file is left behind.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(ReadBack(path), replaced ? kNew : kOld);

  // The change is still pending, so the next flush saves it.
  EXPECT_TRUE(store.dirty());
  ops.Disarm();
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(ReadBack(path), kNew);
}

std::vector<Fault> AllFaults() {
  std::vector<Fault> faults;
  for (FileOps::Step step : FileOps::kSteps) {
    for (int err : {0, EIO, ENOSPC})
      faults.push_back({step, err});
  }
  return faults;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SettingsFlushFault, testing::ValuesIn(AllFaults()), FaultName);

// After a save that failed (a full disk, a file-size limit) the store tells what the file still
// holds, apart from what the run changed: the summary's level is the stored one. A store in
// memory only holds what it was given.
TEST(SettingsFlushFault, StoredValuesAreTheFilesAfterAFailedSave) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "written on the worker" : "written on the caller's thread");
    TempDir dir;
    FaultyFileOps ops;
    SettingsStore store(dir / "settings.json", ops);
    const auto flush = [&] {
      if (!background)
        return store.Flush();
      store.FlushInBackground();
      return store.WaitForFlush();
    };
    store.SetInt("level", 3);
    ASSERT_TRUE(flush());
    store.SetInt("level", 4);
    ops.Arm(FileOps::Step::Write, FaultyFileOps::Action::Fail, EFBIG);
    {
      LogCapture log;
      EXPECT_FALSE(flush());
    }
    EXPECT_EQ(store.GetInt("level"), 4);
    EXPECT_EQ(store.StoredInt("level"), 3);
    EXPECT_EQ(store.StoredInt("coins", -1), -1);
    ops.Disarm();
    ASSERT_TRUE(flush());
    EXPECT_EQ(store.StoredInt("level"), 4);
  }
  SettingsStore memory;
  memory.SetInt("level", 4);
  EXPECT_TRUE(memory.Flush());
  EXPECT_EQ(memory.StoredInt("level"), 4);
}

// On first launch there is no old file: a kill must not leave an empty or torn one that the
// next start would have to set aside.
TEST(SettingsFlushFault, KilledFirstFlushLeavesNoFileOrTheNewOne) {
  for (FileOps::Step step : FileOps::kSteps) {
    SCOPED_TRACE(FileOps::StepName(step));
    TempDir dir;
    const std::string path = dir / "settings.json";
    ASSERT_NO_FATAL_FAILURE(FlushKilledAt(path, step));
    EXPECT_EQ(ReadBack(path), step >= FileOps::Step::Rename ? kNew : Values{});
  }
}

// A run that stores level after level, killed at random moments: each time the stored level is
// the last one confirmed saved or the one being saved, never lost, reset or torn.
TEST(SettingsFlushFault, RandomKillsNeverLoseAReachedLevel) {
  TempDir dir;
  const std::string path = dir / "settings.json";
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayMicros(0, 2000);
  int reached = 1;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int confirmations[2];
    ASSERT_EQ(pipe(confirmations), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(confirmations[0]);
      SettingsStore store(path);
      for (int i = 0; i < 100000; ++i) {
        const int next = store.GetInt("level", 1) + 1;
        store.SetInt("level", next);
        if (!store.Flush() || write(confirmations[1], &next, sizeof next) != sizeof next)
          _exit(4);
      }
      _exit(3);
    }
    close(confirmations[1]);
    // Kill once the run is under way: after its first save, at a random moment.
    int confirmed = 0;
    const bool started = read(confirmations[0], &confirmed, sizeof confirmed) == sizeof confirmed;
    usleep(static_cast<useconds_t>(delayMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started && WIFSIGNALED(status)) << "status " << status;
    for (int level = 0; read(confirmations[0], &level, sizeof level) == sizeof level;)
      confirmed = level;
    close(confirmations[0]);

    LogCapture log;
    SettingsStore again(path);
    const int level = again.GetInt("level", 1);
    ASSERT_TRUE(level == confirmed || level == confirmed + 1)
        << "stored " << level << ", last saved " << confirmed;
    EXPECT_TRUE(again.corruptCopy().empty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_GT(level, reached);
    reached = level;
  }
}

}  // namespace
