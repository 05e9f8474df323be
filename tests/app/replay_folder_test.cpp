// The folder of window play's own replays: new names never collide, only the game's own replays
// are pruned, oldest first by the start their header records, and a replay that cannot be made
// leaves the game playing, unrecorded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/replay_writer.h"
#include "program_test_support.h"
#include "support/game_process_support.h"
#include "support/temp_dir_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 2027-01-03 12:00:00 UTC.
constexpr std::time_t kNow = 1798977600;

// A replay file with a header that records this start.
void WriteReplay(const fs::path& path, int64_t startedMs) {
  app::ReplayHeader h;
  h.version = "1";
  h.sceneHash = "0";
  h.screenWidth = 1080;
  h.screenHeight = 1920;
  h.startedMs = startedMs;
  std::ofstream(path) << h.ToJson().dump() << "\n{\"f\":0,\"dt\":0.016}\n";
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class ReplayFolderTest : public apptest::ProgramTest {};

// Twenty replays named by a clock that was far ahead but started, by their headers, long ago:
// the header decides, so the one the last game made is kept and the oldest by header go; a start
// after the present counts as oldest. What is not a replay of the game's, whatever its name, stays.
TEST_F(ReplayFolderTest, PrunesTheOldestOfItsOwnByTheStartInTheirHeader) {
  const fs::path folder = dir / "replays";
  fs::create_directories(folder);
  const int64_t day = 86400000;
  for (int i = 0; i < 20; ++i) {
    const int64_t started = i == 7 ? (kNow + 3600) * 1000 : 946684800000 + i * day;
    WriteReplay(folder / ("duel-209901" + std::to_string(10 + i) + "T000000Z-1.jsonl"), started);
  }
  const std::string lastGame = "duel-20270103T115900Z-42.jsonl";
  WriteReplay(folder / lastGame, (kNow - 60) * 1000);
  // Not the game's: a folder, a file without a replay header, a link to a replay elsewhere and
  // a replay of another name.
  const std::vector<std::string> others = {"duel-20000101T000000Z-1.jsonl",
                                           "duel-20000102T000000Z-1.jsonl",
                                           "duel-20000103T000000Z-1.jsonl", "notes.jsonl"};
  fs::create_directories(folder / others[0]);
  std::ofstream(folder / others[1]) << "{}\n";
  WriteReplay(dir / "kept.jsonl", 0);
  fs::create_symlink(dir / "kept.jsonl", folder / others[2]);
  WriteReplay(folder / others[3], 0);
  // The game's, from before headers kept their start: older than any that has one.
  std::ofstream(folder / "duel-19990101T000000Z-1.jsonl")
      << "{\"spinduel_replay\":1,\"version\":\"0.1\"}\n";

  const app::ReplayWriter::File made = app::NewReplay(folder.string(), 20, kNow);
  ::close(made.fd);
  const std::vector<std::string> left = Names(folder);
  EXPECT_EQ(fs::path(made.path).filename(),
            "duel-20270103T120000Z-" + std::to_string(getpid()) + ".jsonl");
  EXPECT_TRUE(Has(left, lastGame));
  // Gone: the one without a start, the one from the future and the oldest by header.
  EXPECT_FALSE(Has(left, "duel-19990101T000000Z-1.jsonl"));
  EXPECT_FALSE(Has(left, "duel-20990117T000000Z-1.jsonl"));
  EXPECT_FALSE(Has(left, "duel-20990110T000000Z-1.jsonl"));
  EXPECT_TRUE(Has(left, "duel-20990111T000000Z-1.jsonl"));
  for (const std::string& other : others)
    EXPECT_TRUE(Has(left, other)) << other;
  EXPECT_EQ(left.size(), 20 + others.size());  // 19 kept, the new one and the others
  EXPECT_TRUE(fs::exists(dir / "kept.jsonl"));
}

// The same process in the same second, or a clock set back: the next name gets a counter, and
// whatever holds a name stays as it is.
TEST_F(ReplayFolderTest, ANameThatIsTakenGetsACounter) {
  const fs::path folder = dir / "replays";
  const std::string base = "duel-20270103T120000Z-" + std::to_string(getpid());
  fs::create_directories(folder / (base + ".jsonl"));
  std::vector<std::string> made;
  for (int i = 0; i < 2; ++i) {
    const app::ReplayWriter::File file = app::NewReplay(folder.string(), 20, kNow);
    ::close(file.fd);
    made.push_back(fs::path(file.path).filename().string());
  }
  EXPECT_EQ(made, (std::vector<std::string>{base + "-2.jsonl", base + "-3.jsonl"}));
  EXPECT_TRUE(fs::is_directory(folder / (base + ".jsonl")));
}

// A replays folder that is a link to another folder is not the game's: nothing is removed or
// made there.
TEST_F(ReplayFolderTest, ALinkedFolderIsRefusedAndLeftAlone) {
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  for (int i = 10; i < 36; ++i)
    WriteReplay(elsewhere / ("duel-200001" + std::to_string(i) + "T000000Z-1.jsonl"), i);
  fs::create_directory_symlink(elsewhere, dir / "replays");
  const std::vector<std::string> before = Names(elsewhere);
  try {
    app::NewReplay((dir / "replays").string(), 20, kNow);
    ADD_FAILURE() << "a linked folder was used";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("is a symbolic link"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Names(elsewhere), before);
}

// Window play records into its folder when it can, pruning by the headers; when its replay cannot
// be made it plays on unrecorded with one warning. Either way it quits with status 0. (Run as
// root, permission bits stop nothing: a state "folder" that is a file stops root too.)
enum class Folder { ClockWasAhead, StateHomeIsAFile, LinkToElsewhere };

struct WindowCase {
  const char* name;
  Folder folder;
  const char* warning;  // nullptr: recorded, no warning
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowRecordTest : public apptest::ProgramTest,
                         public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowRecordTest, RecordsOrPlaysOnUnrecorded) {
  const WindowCase& c = GetParam();
  const test_support::Display display;
  if (display.name().empty())
    GTEST_SKIP() << "no display and no Xvfb to open a window on";
  std::string state = (dir / "state").string();
  const fs::path replays = state + "/spinduel/replays";
  const fs::path elsewhere = dir / "elsewhere";
  const std::string lastGame = "duel-20270103T115900Z-42.jsonl";
  switch (c.folder) {
    case Folder::ClockWasAhead:
      fs::create_directories(replays);
      for (int i = 10; i < 30; ++i)
        WriteReplay(replays / ("duel-209901" + std::to_string(i) + "T000000Z-1.jsonl"), i);
      WriteReplay(replays / lastGame, (kNow - 60) * 1000);
      break;
    case Folder::StateHomeIsAFile:
      test_support::WriteText(state, "not a folder");
      break;
    case Folder::LinkToElsewhere:
      fs::create_directories(elsewhere);
      for (int i = 10; i < 36; ++i)
        WriteReplay(elsewhere / ("duel-200001" + std::to_string(i) + "T000000Z-1.jsonl"), i);
      fs::create_directories(replays.parent_path());
      fs::create_directory_symlink(elsewhere, replays);
      break;
  }
  std::map<std::string, std::string> env = test_support::WindowEnvironment(display.name());
  env["XDG_STATE_HOME"] = state;
  const std::string trace = (dir / "trace.jsonl").string();
  test_support::GameProcess game(
      {SPINDUEL_BIN, "--window", "270x480", "--settings", (dir / "settings.json").string(),
       "--analytics", (dir / "analytics.jsonl").string(), "--trace", trace},
      (dir / "out").string(), (dir / "err").string(), env);
  test_support::TraceFollower follower(trace);
  ASSERT_TRUE(follower.WaitFor(
      [](const std::string& r) { return test_support::RecordFrame(r) >= 10; }, game, 90s))
      << apptest::Read(dir / "err");
  game.Signal(SIGTERM);
  ASSERT_TRUE(game.EndsWithin(60s));
  const int status = game.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  const std::string err = apptest::Read(dir / "err");
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_TRUE(nlohmann::json::parse(apptest::Read(dir / "out"), nullptr, false).is_object());

  const std::size_t line = err.find("replay: ");
  if (!c.warning) {
    EXPECT_EQ(line, std::string::npos) << err;
    const std::vector<std::string> left = Names(replays);
    EXPECT_EQ(left.size(), 20u);
    EXPECT_TRUE(Has(left, lastGame));
    EXPECT_FALSE(Has(left, "duel-20990110T000000Z-1.jsonl"));
    EXPECT_FALSE(Has(left, "duel-20990111T000000Z-1.jsonl"));
    return;
  }
  // One line (a machine without sound adds its own warning).
  ASSERT_NE(line, std::string::npos) << err;
  EXPECT_EQ(err.find("replay: ", line + 1), std::string::npos) << err;
  const std::string warning = err.substr(line, err.find('\n', line) - line);
  EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
  EXPECT_NE(warning.find("; this run is not recorded"), std::string::npos) << warning;
  if (c.folder == Folder::LinkToElsewhere) {
    EXPECT_EQ(Names(elsewhere).size(), 26u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRecordTest,
    ::testing::Values(WindowCase{"ClockWasAhead", Folder::ClockWasAhead, nullptr},
                      WindowCase{"StateHomeIsAFile", Folder::StateHomeIsAFile, "Not a directory"},
                      WindowCase{"LinkToElsewhere", Folder::LinkToElsewhere, "is a symbolic link"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
