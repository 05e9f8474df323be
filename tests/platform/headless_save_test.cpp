// A headless run is a simulation: without --settings and --analytics it starts from the player's
// stored settings and leaves the player's files exactly as they were, even while the player's
// own game runs on them; the files it is given are read and written as always.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform_test_support.h"

namespace {

using platform_test::ReadText;
using platform_test::RunOptions;
using platform_test::RunProgram;
using platform_test::TempDir;
using platform_test::WriteText;
using Json = nlohmann::json;

// At level 1, where no difficulty band sets the bot's hit points over the override.
const std::vector<std::string> kWonDuel = {"--autoplay", "--until-finished", "--set",
                                           "Bot/Bottle:BotController.maxHitPoints=1"};

struct HeadlessCase {
  const char* name;
  std::optional<std::string> stored;  // the player's settings file, if there is one
  bool playerGameRunning;             // the lock held as the player's window game holds it
  bool ownFiles;                      // --settings and --analytics given
  std::vector<std::string> args;
  int levelBefore;
  int levelAfter;
};

class HeadlessSave : public testing::TestWithParam<HeadlessCase> {};

TEST_P(HeadlessSave, LeavesThePlayersFilesAlone) {
  const HeadlessCase& c = GetParam();
  TempDir dir;
  const std::string saves = dir / "data/spinduel";
  const std::string stored = saves + "/settings.json";
  struct stat before {};
  if (c.stored) {
    std::filesystem::create_directories(saves);
    WriteText(stored, *c.stored);
    // An old time, so that any rewrite shows.
    const timespec old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, stored.c_str(), old, 0), 0);
    ASSERT_EQ(stat(stored.c_str(), &before), 0);
  }
  int lockFd = -1;
  if (c.playerGameRunning) {
    lockFd = open((stored + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(flock(lockFd, LOCK_EX | LOCK_NB), 0);
  }
  const std::string own = dir / "own.json";
  const std::string ownLog = dir / "own.jsonl";
  std::vector<std::string> args = {SPINDUEL_BIN, "--headless"};
  if (c.ownFiles) {
    WriteText(own, "{\"level\": 1}\n");
    args.insert(args.end(), {"--settings", own, "--analytics", ownLog});
  }
  args.insert(args.end(), c.args.begin(), c.args.end());
  RunOptions options;
  options.setEnv = {
      {"HOME", dir / "home"}, {"XDG_DATA_HOME", dir / "data"}, {"XDG_STATE_HOME", dir / "state"}};
  const auto run = RunProgram(args, options);
  if (lockFd >= 0)
    close(lockFd);

  ASSERT_EQ(run.status, 0) << run.err;
  const Json summary = Json::parse(run.out, nullptr, false);
  ASSERT_TRUE(summary.is_object()) << run.out;
  EXPECT_EQ(summary["level_before"], c.levelBefore);
  EXPECT_EQ(summary["level_after"], c.levelAfter);
  if (c.levelAfter > c.levelBefore) {
    EXPECT_EQ(summary["result"], "won");
  }

  if (c.stored) {
    EXPECT_EQ(ReadText(stored), *c.stored);
    struct stat after {};
    ASSERT_EQ(stat(stored.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    // Nothing set aside, locked or left half written beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saves))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"settings.json"};
    if (c.playerGameRunning)
      expected.push_back("settings.json.lock");
    EXPECT_EQ(names, expected);
  } else {
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "made the player's save folder";
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "state")) << "wrote the player's analytics";
  EXPECT_FALSE(std::filesystem::exists(dir / "home"));

  if (c.ownFiles) {
    EXPECT_EQ(Json::parse(ReadText(own), nullptr, false).value("level", -1), c.levelAfter);
    EXPECT_NE(ReadText(ownLog).find("\"level_finished\""), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PlayersFiles, HeadlessSave,
    testing::Values(
        HeadlessCase{"WonDuelWhileThePlayersGameRuns",
                     "{\"coins\": 5, \"haptic\": 0, \"level\": 1}\n", true, false, kWonDuel, 1, 2},
        // Read, not repaired: the player's own game sets a broken file aside, not a simulation.
        HeadlessCase{"BrokenStoredFile",
                     "{\"level\": 4, \"sound\": \"loud\", \"coi",
                     false,
                     false,
                     {"--frames", "3"},
                     4,
                     4},
        HeadlessCase{"NoStoredFile", std::nullopt, false, false, kWonDuel, 1, 2},
        // The files given are the run's own: read and written as always.
        HeadlessCase{"OwnFilesAreWritten", "{\"level\": 9}\n", false, true, kWonDuel, 1, 2}),
    [](const testing::TestParamInfo<HeadlessCase>& info) { return std::string(info.param.name); });

}  // namespace
