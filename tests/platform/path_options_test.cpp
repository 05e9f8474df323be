// Every file the program is pointed at on the command line: what is not a regular file is
// refused in one line and left as it was, never waited on, moved or written into.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform_test_support.h"

namespace {

using platform_test::ReadText;
using platform_test::RunOptions;
using platform_test::RunProgram;
using platform_test::TempDir;
using platform_test::WriteText;

const std::string kScene = SPINDUEL_SOURCE_DIR "/assets/scenes/duel.json";

// True when the first newline is also the last character: "a\n" passes, "a\nb\n" and "a" do not.
// The empty check is needed because on an empty string find() gives npos and size() - 1 wraps
// round to the same value, so the two would compare equal.
bool OneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

enum class Kind { Directory, Fifo, LinkToFifo };

// One row of the table: which option is given what kind of object. The struct does not own name
// and option, so the text they point to has to outlive the test run.
struct SpecialCase {
  const char* name;
  const char* option;
  Kind kind;
  bool windowMode = false;  // refused before a window would open
};

class PathOptionSpecialFile : public testing::TestWithParam<SpecialCase> {};

// Puts a directory, a FIFO or a link to a FIFO behind one option, runs the program and expects
// exit status 2, a single line on stderr and nothing on stdout. Afterwards the object must still
// have its type, and the directory its content.
TEST_P(PathOptionSpecialFile, IsRefusedInOneLineAndLeftAlone) {
  const SpecialCase& c = GetParam();
  TempDir dir;
  const std::string target = dir / "thing";
  // The path passed on the command line. It differs from target only for the link, where the
  // message has to name the link while the later type check looks at the FIFO behind it.
  std::string given = target;
  switch (c.kind) {
    case Kind::Directory:
      ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
      WriteText(target + "/inside", "kept");
      break;
    case Kind::Fifo:
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
      break;
    case Kind::LinkToFifo:
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
      given = dir / "link";
      ASSERT_EQ(symlink(target.c_str(), given.c_str()), 0);
      break;
  }
  std::vector<std::string> args = {SPINDUEL_BIN};
  if (!c.windowMode)
    args.push_back("--headless");
  for (const std::string& a : {std::string("--frames"), std::string("3")})
    args.push_back(a);
  // Settings and analytics are pointed into the temporary directory unless one of them is the
  // option under test. That keeps the run off the user's own files and avoids giving the same
  // option twice.
  const std::string option = c.option;
  if (option != "--settings")
    args.insert(args.end(), {"--settings", dir / "settings.json"});
  if (option != "--analytics")
    args.insert(args.end(), {"--analytics", dir / "analytics.jsonl"});
  args.insert(args.end(), {option, given});

  RunOptions options;
  // Opening a FIFO that has no process at its other end can block without limit, so a short
  // timeout turns such a wait into the failure reported below.
  options.timeoutSeconds = 30;
  const auto run = RunProgram(args, options);
  ASSERT_FALSE(run.timedOut) << "blocked on " << option;
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(OneLine(run.err)) << run.err;
  EXPECT_EQ(run.err.rfind("spinduel: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(given), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;

  struct stat st {};
  // lstat does not follow links, so a link put in the target's place would show up as a link here
  // instead of passing as a FIFO.
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  if (c.kind == Kind::Directory) {
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(ReadText(target + "/inside"), "kept");
  } else {
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  // Nothing was set aside, replaced or written beside it.
  for (const std::string& name : dir.List())
    EXPECT_TRUE(name == "thing" || name == "link" || name == "settings.json.lock") << name;
}

// Builds 6 options times 3 kinds, 18 cases, plus two for --screenshot that run without --headless,
// 20 in all.
std::vector<SpecialCase> AllSpecialCases() {
  std::vector<SpecialCase> cases;
  const char* options[] = {"--scene", "--input", "--trace", "--dump", "--settings", "--analytics"};
  const char* optionNames[] = {"Scene", "Input", "Trace", "Dump", "Settings", "Analytics"};
  const std::pair<Kind, const char*> kinds[] = {
      {Kind::Directory, "Directory"}, {Kind::Fifo, "Fifo"}, {Kind::LinkToFifo, "LinkToFifo"}};
  // The cases keep c_str() pointers into these strings. Being static, the strings outlive this
  // function; reserving room for more than the 20 names keeps the vector from reallocating, which
  // would move short strings and leave earlier pointers dangling.
  static std::vector<std::string> names;
  names.reserve(64);
  // options and optionNames are matched by index, so a new option needs an entry at the same place
  // in both arrays and a higher bound here.
  for (int i = 0; i < 6; ++i) {
    for (const auto& [kind, kindName] : kinds) {
      names.push_back(std::string(optionNames[i]) + kindName);
      cases.push_back({names.back().c_str(), options[i], kind});
    }
  }
  names.push_back("ScreenshotFifo");
  cases.push_back({names.back().c_str(), "--screenshot", Kind::Fifo, true});
  names.push_back("ScreenshotDirectory");
  cases.push_back({names.back().c_str(), "--screenshot", Kind::Directory, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PathOptionSpecialFile, testing::ValuesIn(AllSpecialCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathOptions, TouchScriptLargerThanTheCapIsRefused) {
  TempDir dir;
  const std::string script = dir / "touches.txt";
  // A sparse file: 17 MiB without writing them.
  const int fd = open(script.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // 17 << 20 is 17825792 bytes, one MiB over the 16 MiB named in the expected message.
  ASSERT_EQ(ftruncate(fd, off_t{17} << 20), 0);
  close(fd);
  const auto run =
      RunProgram({SPINDUEL_BIN, "--headless", "--frames", "3", "--input", script, "--settings",
                  dir / "settings.json", "--analytics", dir / "analytics.jsonl"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "spinduel: " + script + ": cannot read: is larger than 16 MiB\n");
}

// The level the run reports having started with, or -1 when stdout is not a JSON object or lacks
// the key. Parsing with exceptions off makes bad output an ordinary failed comparison.
int SummaryLevel(const platform_test::ProgramRun& run) {
  const auto summary = nlohmann::json::parse(run.out, nullptr, false);
  return summary.is_object() ? summary.value("level_before", -1) : -1;
}

// Keeping a broken file aside and saving what was good in it is one step: an exit that skips
// the final save (a scene that does not load) loses nothing.
TEST(PathOptions, RecoveredLevelSurvivesAnEarlyExit) {
  TempDir dir;
  const std::string settings = dir / "settings.json";
  // The text is valid JSON, but haptic holds a string, which makes the file broken while level 7
  // stays good.
  WriteText(settings, "{\"level\": 7, \"haptic\": \"on\"}");
  const std::vector<std::string> common = {"--settings", settings, "--analytics",
                                           dir / "analytics.jsonl"};
  // missing.json is never created, so this run ends with status 2 at the scene, after the settings
  // have been recovered.
  std::vector<std::string> broken = {SPINDUEL_BIN, "--headless", "--frames",
                                     "3",          "--scene",    dir / "missing.json"};
  broken.insert(broken.end(), common.begin(), common.end());
  const auto first = RunProgram(broken);
  ASSERT_EQ(first.status, 2) << first.err;

  std::vector<std::string> plain = {SPINDUEL_BIN, "--headless", "--frames", "3"};
  plain.insert(plain.end(), common.begin(), common.end());
  // Same settings path, no scene option: level 7 can be reported here only if the first run wrote
  // it back before it stopped.
  const auto second = RunProgram(plain);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(SummaryLevel(second), 7) << second.out;
}

// One store, one running game: a second one is told so and stops before reading anything.
TEST(PathOptions, SecondGameOnTheSameSettingsIsRefused) {
  TempDir dir;
  const std::string settings = dir / "settings.json";
  WriteText(settings, "{\"level\": 5}\n");
  const std::vector<std::string> args = {SPINDUEL_BIN,  "--headless",           "--frames",
                                         "3",           "--settings",           settings,
                                         "--analytics", dir / "analytics.jsonl"};
  {
    // Stands for a running game: it holds the lock the way the game does.
    const int fd = open((settings + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to this open file, so another open of the same lock file conflicts
    // with it even though the test holds it in a different process.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto refused = RunProgram(args);
    // Closing the descriptor drops the lock, which the run that expects to succeed further down
    // depends on.
    close(fd);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "spinduel: settings file " + settings +
                               " is in use by another running Spin Duel; close that one first\n");
    EXPECT_EQ(ReadText(settings), "{\"level\": 5}\n");
  }
  const auto alone = RunProgram(args);
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(SummaryLevel(alone), 5);
}

// A save cut short by a kill leaves its temporary file; the next start clears those of
// processes that are gone, and only those.
TEST(PathOptions, TemporaryFilesOfDeadProcessesAreRemovedAtStart) {
  TempDir dir;
  const std::string settings = dir / "settings.json";
  const pid_t gone = fork();
  if (gone == 0)
    _exit(0);
  ASSERT_GT(gone, 0);
  // Until it is reaped, an exited child still occupies its process id as a zombie; after this call
  // the id stands for a process that is gone.
  waitpid(gone, nullptr, 0);
  const std::string stale = "settings.json.tmp-" + std::to_string(gone) + "-0";
  // Uses the test's own process id, which stays alive for the whole run, so this file must be
  // kept. The third name carries no process id at all and must be kept too.
  const std::string live = "settings.json.tmp-" + std::to_string(getpid()) + "-3";
  for (const std::string& name : {stale, live, std::string("settings.json.tmp-notes")})
    WriteText(dir / name, "{\"level\": 4}");
  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--frames", "3", "--settings", settings,
                               "--analytics", dir / "analytics.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> names = dir.List();
  EXPECT_EQ(std::count(names.begin(), names.end(), stale), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), live), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "settings.json.tmp-notes"), 1);
}

// A headless run saves nothing without --settings anyway, so it has nothing to warn about; with
// no stored settings to read it plays on the defaults.
TEST(PathOptions, NoHomeIsNoMatterHeadless) {
  RunOptions options;
  options.unsetEnv = {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--frames", "3"}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(SummaryLevel(run), 1);
}

// A settings folder where nothing can be written (no lock, no save: here a path one step from the
// system's limit, which stops root too) is read and played on; one warning says nothing will be
// saved, a won duel saves nothing, and the run ends with status 1.
TEST(PathOptions, ReadOnlySettingsFolderPlaysAndSavesNothing) {
  TempDir dir;
  // The settings file can be named, its lock and temporary files cannot.
  const std::string folder = test_support::MakeLongDir(dir.path(), 4093 - 14);
  const std::string settings = folder + "/settings.json";
  ASSERT_EQ(settings.size(), 4093u);
  WriteText(settings, "{\"coins\": 7, \"level\": 1}\n");
  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--autoplay", "--until-finished",
                               "--set", "Bot/Bottle:BotController.maxHitPoints=1", "--settings",
                               settings, "--analytics", dir / "analytics.jsonl"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(OneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("nothing will be saved"), std::string::npos) << run.err;
  EXPECT_EQ(SummaryLevel(run), 1) << run.out;
  EXPECT_EQ(nlohmann::json::parse(run.out, nullptr, false).value("result", ""), "won") << run.out;
  EXPECT_EQ(ReadText(settings), "{\"coins\": 7, \"level\": 1}\n");
}

}  // namespace
