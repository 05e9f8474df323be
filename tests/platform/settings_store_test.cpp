#include "engine/platform/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform_test_support.h"
#include "support/message_check_support.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SettingsStore;
using platform_test::FaultyFileOps;
using platform_test::ReadText;
using platform_test::TempDir;
using platform_test::WriteText;
using Values = std::map<std::string, int32_t, std::less<>>;

int CountLevel(const LogCapture& log, LogLevel level) {
  int n = 0;
  for (const auto& line : log.Lines())
    n += line.level == level ? 1 : 0;
  return n;
}

TEST(SettingsStore, RoundTripWritesOnlyOnFlush) {
  TempDir dir;
  // The folder does not exist yet: the first flush makes it.
  const std::string path = dir / "spinduel/nested/settings.json";
  {
    SettingsStore store(path);
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(store.GetInt("level", 1), 1);
    store.SetInt("level", 8);
    store.SetInt("haptic", 0);
    store.SetInt("max", std::numeric_limits<int32_t>::max());
    store.SetInt("min", std::numeric_limits<int32_t>::min());
    store.SetInt("odd \"key\" \u00e9", 5);
    store.SetInt("gone", 3);
    store.DeleteKey("gone");
    EXPECT_EQ(store.GetInt("level", 1), 8);
    EXPECT_FALSE(store.HasKey("gone"));
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0) << "written before Flush";
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.dirty());
  }
  LogCapture log;
  SettingsStore again(path);
  EXPECT_EQ(again.values(), (Values{{"haptic", 0},
                                    {"level", 8},
                                    {"max", std::numeric_limits<int32_t>::max()},
                                    {"min", std::numeric_limits<int32_t>::min()},
                                    {"odd \"key\" \u00e9", 5}}));
  EXPECT_TRUE(again.corruptCopy().empty());
  EXPECT_EQ(CountLevel(log, LogLevel::Warning) + CountLevel(log, LogLevel::Error), 0);
}

TEST(SettingsStore, FlushWithoutChangesTouchesNoFile) {
  TempDir dir;
  FaultyFileOps ops;
  SettingsStore store(dir / "settings.json", ops);
  store.SetInt("haptic", 1);
  ASSERT_TRUE(store.Flush());
  ops.calls.clear();
  // Storing the same value again (the vibration toggle does) is no change.
  store.SetInt("haptic", 1);
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(ops.calls.empty());
  EXPECT_EQ(dir.List(), std::vector<std::string>{"settings.json"});
}

TEST(SettingsStore, FlushStepsRunInDurableOrderInTheSameFolder) {
  TempDir dir;
  FaultyFileOps ops;
  SettingsStore store(dir / "settings.json", ops);
  store.SetInt("level", 2);
  ASSERT_TRUE(store.Flush());
  // Written out here, not taken from the header under test: the data is synced before the rename
  // makes it visible, and the folder after it so the rename itself survives a crash.
  using Step = engine::FileOps::Step;
  const std::vector<Step> expected = {Step::OpenTemp, Step::Write,  Step::SyncFile,
                                      Step::Close,    Step::Rename, Step::SyncDir};
  EXPECT_EQ(ops.calls, expected);
  // rename() is only atomic within one file system.
  EXPECT_EQ(engine::ParentDir(ops.tempPath), dir.path());
}

// A win writes on a worker; every later write, and a new store reading the file, sees it whole.
TEST(SettingsStore, BackgroundFlushLandsBeforeTheNextWrite) {
  TempDir dir;
  const std::string path = dir / "settings.json";
  {
    SettingsStore store(path);
    store.SetInt("level", 4);
    store.SetInt("coins", 9);
    store.FlushInBackground();
    // A change made meanwhile is not lost: it leaves the store dirty for the next write.
    store.SetInt("haptic", 0);
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(store.WaitForFlush());
    EXPECT_EQ(SettingsStore(path).values(), (Values{{"coins", 9}, {"level", 4}}));
    store.SetInt("level", 5);
    store.FlushInBackground();
  }  // the destructor waits for the second write
  EXPECT_EQ(SettingsStore(path).values(), (Values{{"coins", 9}, {"haptic", 0}, {"level", 5}}));
}

// Real file operations whose temporary file waits to be opened until the test lets it: the
// worker is seen to start on its own, with nothing on the game's side waiting for it.
class GatedFileOps : public engine::FileOps {
 public:
  int OpenTemp(const std::string& path, int& fd) override {
    std::unique_lock lock(mutex_);
    started_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    return FileOps::OpenTemp(path, fd);
  }
  // A worker that is never woken would hang the test: give up after a minute instead.
  bool Started() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return started_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool open_ = false;
};

// A background write starts when it is asked for, not when something first waits for it: on a
// worker, the worker is on it by itself; made on the caller's thread (as a headless run has
// it), it is on disk when the call returns. It holds the settings of that moment.
TEST(SettingsStore, BackgroundFlushStartsAtOnce) {
  {
    TempDir dir;
    GatedFileOps ops;
    SettingsStore store(dir / "settings.json", ops);
    store.SetInt("level", 4);
    store.FlushInBackground();
    store.SetInt("haptic", 0);
    EXPECT_TRUE(ops.Started()) << "the worker was not woken";
    ops.Open();
    EXPECT_TRUE(store.WaitForFlush());
    EXPECT_EQ(SettingsStore(dir / "settings.json").values(), (Values{{"level", 4}}));
    EXPECT_TRUE(store.dirty());
  }
  TempDir dir;
  const std::string path = dir / "settings.json";
  SettingsStore store(path, engine::FileOps::Posix(), false, /*onWorker=*/false);
  store.SetInt("level", 4);
  store.FlushInBackground();
  store.SetInt("haptic", 0);
  EXPECT_EQ(SettingsStore(path).values(), (Values{{"level", 4}}));
  EXPECT_TRUE(store.WaitForFlush());
  EXPECT_TRUE(store.dirty());

  SettingsStore memory;  // without a file there is nothing to write
  memory.SetInt("level", 2);
  memory.FlushInBackground();
  EXPECT_TRUE(memory.WaitForFlush());
  EXPECT_FALSE(memory.dirty());
}

TEST(SettingsStore, FailedBackgroundFlushIsLoggedAndKeepsTheChange) {
  TempDir dir;
  FaultyFileOps ops;
  SettingsStore store(dir / "settings.json", ops);
  store.SetInt("level", 3);
  ops.Arm(engine::FileOps::Step::SyncFile, FaultyFileOps::Action::Fail, EIO);
  LogCapture log;
  store.FlushInBackground();
  EXPECT_FALSE(store.WaitForFlush());
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(CountLevel(log, LogLevel::Error), 1);
  EXPECT_EQ(dir.List(), std::vector<std::string>{}) << "the temporary file is removed";
  ops.Disarm();
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(SettingsStore(dir / "settings.json").GetInt("level"), 3);
}

TEST(SettingsStore, DefaultPathFollowsXdgDataHome) {
  const char* oldXdg = getenv("XDG_DATA_HOME");
  const char* oldHome = getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = oldHome ? oldHome : "";

  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(), "/data/spinduel/settings.json");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SettingsStore::DefaultPath(), "/home/player/.local/share/spinduel/settings.json");
  setenv("XDG_DATA_HOME", "relative/dir", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(), "/home/player/.local/share/spinduel/settings.json");

  if (oldXdg) {
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  if (oldHome) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST(SettingsStore, CurrentIsInMemoryUntilTheProgramSetsOne) {
  SettingsStore& memory = SettingsStore::Current();
  EXPECT_TRUE(memory.path().empty());
  EXPECT_TRUE(memory.Flush());

  TempDir dir;
  SettingsStore file(dir / "settings.json");
  SettingsStore* previous = SettingsStore::SetCurrent(&file);
  SettingsStore::Current().SetInt("level", 4);
  EXPECT_EQ(file.GetInt("level", 1), 4);
  SettingsStore::SetCurrent(previous);
  EXPECT_EQ(&SettingsStore::Current(), &memory);
}

// --- files that cannot be read whole ---

struct CorruptCase {
  const char* name;
  std::string content;
  Values kept;
  int keyWarnings;
};

class SettingsCorruptFile : public testing::TestWithParam<CorruptCase> {};

TEST_P(SettingsCorruptFile, IsKeptAsideAndValidKeysSurvive) {
  const CorruptCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "settings.json";
  WriteText(path, c.content);

  LogCapture log;
  SettingsStore store(path);
  EXPECT_EQ(store.values(), c.kept);
  // The game starts with defaults for the rest.
  EXPECT_EQ(store.GetInt("level", 1), c.kept.count("level") ? c.kept.at("level") : 1);

  // One warning per dropped key, one for the file itself.
  EXPECT_EQ(CountLevel(log, LogLevel::Warning), c.keyWarnings + 1);
  EXPECT_EQ(log.Count("is dropped"), c.keyWarnings);
  EXPECT_EQ(log.Count("could not be read whole"), 1);

  // The broken file is kept byte for byte under a new name.
  ASSERT_FALSE(store.corruptCopy().empty());
  EXPECT_THAT(store.corruptCopy(), testing::StartsWith(path + ".corrupt-"));
  EXPECT_TRUE(log.Contains(store.corruptCopy()));
  EXPECT_EQ(ReadText(store.corruptCopy()), c.content);

  // Saving writes a clean file with the surviving keys and leaves the copy alone.
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(ReadText(store.corruptCopy()), c.content);
  LogCapture reread;
  SettingsStore again(path);
  EXPECT_EQ(again.values(), c.kept);
  EXPECT_TRUE(again.corruptCopy().empty());
  EXPECT_EQ(CountLevel(reread, LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsCorruptFile,
    testing::Values(
        CorruptCase{"Empty", "", {}, 0}, CorruptCase{"OnlySpaces", "  \n", {}, 0},
        CorruptCase{"NotJson", "level=7\n", {}, 0},
        CorruptCase{"BinaryGarbage", std::string("\xff\xfe\0\x01", 4), {}, 0},
        CorruptCase{"TopLevelArray", "[1, 2]", {}, 0}, CorruptCase{"TopLevelNumber", "7", {}, 0},
        // Cut after a complete value: what came before the cut is kept.
        CorruptCase{"TruncatedAfterValue",
                    "{\"level\": 7, \"haptic\": 0,",
                    {{"haptic", 0}, {"level", 7}},
                    0},
        CorruptCase{"TruncatedAfterKey", "{\"level\": 7, \"haptic\":", {{"level", 7}}, 1},
        // "level": 123 cut to 12 must not become level 12.
        CorruptCase{"TruncatedInNumber", "{\"haptic\": 0, \"level\": 12", {{"haptic", 0}}, 1},
        CorruptCase{"TruncatedInKey", "{\"haptic\": 0, \"lev", {{"haptic", 0}}, 0},
        CorruptCase{"WrongTypeString", "{\"level\": \"7\", \"haptic\": 0}", {{"haptic", 0}}, 1},
        CorruptCase{"WrongTypes",
                    "{\"a\": true, \"b\": null, \"c\": 1.5, \"d\": 2.0, \"e\": 3}",
                    {{"e", 3}},
                    4},
        CorruptCase{
            "Nested", "{\"level\": {\"x\": 1}, \"haptic\": [1], \"ok\": 2}", {{"ok", 2}}, 2},
        CorruptCase{"BeyondInt32",
                    "{\"level\": 2147483648, \"low\": -2147483649, \"huge\": "
                    "184467440737095516160, \"haptic\": 1}",
                    {{"haptic", 1}},
                    3},
        CorruptCase{"LargerThanAnyInteger",
                    "{\"level\": 9223372036854775808, \"far\": 1e400, \"haptic\": 0}",
                    {{"haptic", 0}},
                    2},
        CorruptCase{
            "NulByte", std::string("{\"level\": 7, \"haptic\": \0}", 25), {{"level", 7}}, 1},
        CorruptCase{"TrailingGarbage", "{\"level\": 7} {\"level\": 8}", {{"level", 7}}, 0},
        CorruptCase{
            "DeepNesting", "{\"level\": 3, \"x\": " + std::string(100000, '['), {{"level", 3}}, 1},
        CorruptCase{
            "TooLarge", std::string(SettingsStore::kMaxFileSize, ' ') + "{\"level\": 3}", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The store keeps any 32-bit value as it stands: a level of 0 or below is the game's business.
TEST(SettingsStore, OutOfRangeLevelsAreNotBroken) {
  const struct {
    const char* text;
    int level;
  } cases[] = {{"{\"level\": 0}", 0},
               {"{\"level\": -3}", -3},
               {"{\"level\": -2147483648}", std::numeric_limits<int32_t>::min()},
               // Editors may add a byte-order mark.
               {"\xef\xbb\xbf{\"level\": -1}\n", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    const std::string path = dir / "settings.json";
    WriteText(path, c.text);
    LogCapture log;
    SettingsStore store(path);
    EXPECT_EQ(store.GetInt("level", 1), c.level);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(store.corruptCopy().empty());
    EXPECT_FALSE(store.dirty());
  }
}

// What a broken file holds reaches the warnings escaped: a dropped key's newline or ESC
// sequence, and the stray byte the parser stopped at.
TEST(SettingsStore, TextOfABrokenFileIsEscapedInItsWarnings) {
  TempDir dir;
  const std::string path = dir / "settings.json";
  WriteText(path,
            "{\"lev\\nel\\u001b[2J\": \"x\", \"c\\u009b\": [1], \"level\": 2, \"k\": \"\xff\"}");
  LogCapture log;
  SettingsStore store(path);
  EXPECT_EQ(store.values(), (Values{{"level", 2}}));
  EXPECT_TRUE(log.Contains("key \"lev\\nel\\u001b[2J\" in "));
  EXPECT_TRUE(log.Contains("key \"c\\u009b\" in "));
  EXPECT_TRUE(log.Contains("('\"\\xff')"));
  for (const auto& line : log.Lines())
    EXPECT_TRUE(test_support::IsOnePrintableLine(line.text));
}

// The lock is our own file beside the settings: a link there, dangling or not, is refused and
// left as it is, and nothing is made or opened where it points.
TEST(SettingsStore, LinkAsTheLockIsRefusedAndNotFollowed) {
  for (const bool dangling : {true, false}) {
    SCOPED_TRACE(dangling ? "dangling" : "to a file");
    TempDir dir;
    const std::string path = dir / "settings.json";
    const std::string target = dir / "elsewhere";
    WriteText(path, "{\"level\": 4}");
    if (!dangling)
      WriteText(target, "kept");
    ASSERT_EQ(symlink(target.c_str(), (path + ".lock").c_str()), 0);
    try {
      SettingsStore store(path, engine::FileOps::Posix(), /*lockForRun=*/true);
      ADD_FAILURE() << "the lock was taken";
    } catch (const engine::SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), "settings lock " + path +
                                           ".lock cannot be used (a symbolic link, which is not "
                                           "followed); it is left untouched");
    }
    struct stat st {};
    EXPECT_EQ(lstat(target.c_str(), &st), dangling ? -1 : 0);
    if (!dangling) {
      EXPECT_EQ(ReadText(target), "kept");
    }
    ASSERT_EQ(lstat((path + ".lock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadText(path), "{\"level\": 4}");
  }
}

// Only a regular file is ever set aside or replaced: anything else at the path is refused
// and stays exactly as it was, whatever kind of thing it is and however it is reached.
TEST(SettingsStore, WhatIsNotARegularFileIsRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    mode_t mode;  // what to make at the target
    bool viaLink;
  };
  const Case cases[] = {
      {"a directory", S_IFDIR, false}, {"a named pipe", S_IFIFO, false},
      {"a socket", S_IFSOCK, false},   {"a device", S_IFCHR, false},
      {"a device", S_IFCHR, true},     {"a directory", S_IFDIR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.viaLink ? " through a link" : ""));
    TempDir dir;
    const std::string target = dir / "target";
    if (c.mode == S_IFDIR) {
      ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
      WriteText(target + "/inside", "kept");
    } else if (c.mode == S_IFCHR) {
      // A device node of our own (the one behind /dev/null); only root may make one.
      if (geteuid() != 0) {
        std::printf("skipped: making a device node needs root\n");
        continue;
      }
      ASSERT_EQ(mknod(target.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    } else {
      ASSERT_EQ(mknod(target.c_str(), c.mode | 0600, 0), 0);
    }
    const std::string path = c.viaLink ? dir / "settings.json" : target;
    if (c.viaLink) {
      ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    const std::vector<std::string> before = dir.List();

    try {
      SettingsStore store(path);
      ADD_FAILURE() << "the store took it";
    } catch (const engine::SettingsError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(std::string("is ") + c.name + ","));
      EXPECT_THAT(e.what(), testing::HasSubstr(path));
    }
    EXPECT_EQ(dir.List(), before);
    struct stat st {};
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.mode);
    if (c.mode == S_IFDIR) {
      EXPECT_EQ(ReadText(target + "/inside"), "kept");
    }
  }
}

// A link to a settings file is followed: the target gets the new values and the link stays.
TEST(SettingsStore, LinkedFileIsWrittenThroughTheLink) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0700), 0);
  const std::string target = dir / "real/settings.json";
  const std::string link = dir / "settings.json";
  WriteText(target, "{\"level\": 4}");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  {
    SettingsStore store(link);
    EXPECT_EQ(store.GetInt("level", 1), 4);
    store.SetInt("level", 5);
    ASSERT_TRUE(store.Flush());
  }
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(SettingsStore(target).GetInt("level", 1), 5);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"real", "settings.json"}));
}

// A broken file reached through a link is kept aside beside the target; the link stays.
TEST(SettingsStore, BrokenLinkedFileIsKeptAsideBesideItsTarget) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0700), 0);
  const std::string target = dir / "real/settings.json";
  WriteText(target, "{broken");
  ASSERT_EQ(symlink(target.c_str(), (dir / "settings.json").c_str()), 0);
  LogCapture log;
  SettingsStore store(dir / "settings.json");
  ASSERT_FALSE(store.corruptCopy().empty());
  EXPECT_EQ(store.corruptCopy().rfind(target + ".corrupt-", 0), 0u) << store.corruptCopy();
  EXPECT_EQ(ReadText(store.corruptCopy()), "{broken");
}

TEST(SettingsStore, UnreadableFileIsKeptAside) {
  // Tests may run as root, where chmod 000 does not stop a read: fail the read itself.
  TempDir dir;
  const std::string path = dir / "settings.json";
  WriteText(path, "{\"level\": 5}");
  FaultyFileOps ops;
  ops.readError = EIO;
  LogCapture log;
  SettingsStore store(path, ops);
  EXPECT_FALSE(store.HasKey("level"));
  EXPECT_TRUE(log.Contains("Input/output error"));
  ASSERT_FALSE(store.corruptCopy().empty());
  EXPECT_EQ(ReadText(store.corruptCopy()), "{\"level\": 5}");
}

TEST(SettingsStore, CorruptCopyNeverReplacesAnEarlierOne) {
  TempDir dir;
  const std::string path = dir / "settings.json";
  FaultyFileOps ops;
  WriteText(path, "first");
  ops.occupyNextCorruptName = true;
  SettingsStore one(path, ops);
  WriteText(path, "second");
  SettingsStore two(path, ops);

  std::vector<std::string> copies;
  for (const auto& name : dir.List()) {
    if (name != "settings.json")
      copies.push_back(ReadText(dir / name));
  }
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"an earlier copy", "first", "second"}));
  EXPECT_NE(one.corruptCopy(), two.corruptCopy());
  // Neither broken file had a key worth keeping.
  EXPECT_EQ(ReadText(path), "{}\n");
}

TEST(SettingsStore, BrokenFileThatCannotBeKeptAsideIsNeverOverwritten) {
  TempDir dir;
  const std::string path = dir / "settings.json";
  WriteText(path, "{\"level\": 9, broken");
  FaultyFileOps ops;
  ops.renameNoReplaceError = EACCES;
  LogCapture log;
  SettingsStore store(path, ops);
  EXPECT_EQ(store.GetInt("level", 1), 9);
  EXPECT_EQ(CountLevel(log, LogLevel::Error), 1);
  store.SetInt("level", 10);
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(CountLevel(log, LogLevel::Error), 2);
  EXPECT_EQ(ReadText(path), "{\"level\": 9, broken");
}

}  // namespace
