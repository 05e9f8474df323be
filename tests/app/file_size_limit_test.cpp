// Under a file-size limit (ulimit -f) a write that would pass it fails like any other failed
// write: the game is never ended by SIGXFSZ, says which file it could not write, plays the duel
// out and prints its summary. A failed analytics report is only a warning (status 0); a replay or
// settings file that could not be written whole ends with status 1, and the summary's level is
// the one the settings file keeps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/settings_store.h"
#include "support/game_process_support.h"
#include "support/temp_dir_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Case {
  const char* name;
  long long limit;                                   // bytes
  std::function<void(const fs::path& dir)> prepare;  // the files before the run
  std::vector<std::string> args;                     // with "DIR/" for the test's folder
  const char* file;                                  // the one that cannot be written
  int status;
  // The level a won duel leaves in the settings file (and the summary), or 0 for a run that may
  // not win.
  int storedLevel;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class FileSizeLimitTest : public ::testing::TestWithParam<Case> {};

// An autoplayed duel whose bot breaks at the first hit, won in seconds; then `more`.
std::vector<std::string> QuickWin(std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--autoplay", "--until-finished", "--set",
                                   "Bot/Bottle:BotController.maxHitPoints=1"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void WriteSettings(const fs::path& dir, int extraKeys) {
  std::string text = R"({"level": 1)";
  for (int i = 0; i < extraKeys; ++i)
    text += ", \"padding" + std::to_string(i) + "\": " + std::to_string(i);
  test_support::WriteText((dir / "settings.json").string(), text + "}\n");
}

const Case kCases[] = {
    {"an analytics file already over the limit", 4096,
     [](const fs::path& dir) {
       WriteSettings(dir, 0);
       test_support::WriteText((dir / "analytics.jsonl").string(), std::string(8191, ' ') + "\n");
     },
     QuickWin({"--analytics", "DIR/analytics.jsonl"}), "analytics.jsonl", 0, 2},
    // A tap every tenth of a second: frames with events, a line each, whatever the format makes
    // of idle ones.
    {"a replay that grows past the limit",
     4096,
     [](const fs::path& dir) {
       WriteSettings(dir, 0);
       std::string taps;
       for (int i = 1; i <= 200; ++i)
         taps += std::to_string(i / 10.0) + " click 540 960\n";
       test_support::WriteText((dir / "taps.txt").string(), taps);
     },
     {"--input", "DIR/taps.txt", "--seconds", "20", "--record", "DIR/replay.jsonl"},
     "replay.jsonl",
     1,
     0},
    // Far more keys than the game's own, so that the settings file is what passes the limit.
    {"a settings file that would pass the limit", 1024,
     [](const fs::path& dir) { WriteSettings(dir, 100); }, QuickWin(), "settings.json", 1, 1},
};

TEST_P(FileSizeLimitTest, TheWriteFailsAndTheGamePlaysOn) {
  const Case& c = GetParam();
  test_support::TempDir temp;
  const fs::path dir = temp.path();
  c.prepare(dir);
  std::vector<std::string> args = {SPINDUEL_BIN, "--headless", "--settings",
                                   (dir / "settings.json").string()};
  for (std::string arg : c.args) {
    if (arg.rfind("DIR/", 0) == 0)
      arg = (dir / arg.substr(4)).string();
    args.push_back(arg);
  }
  test_support::GameProcess game(args, (dir / "out").string(), (dir / "err").string(), {}, c.limit);
  ASSERT_TRUE(game.EndsWithin(300s));
  const int raw = game.Wait();
  const std::string err = test_support::ReadText((dir / "err").string());
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0)
                              << "\n"
                              << err;
  EXPECT_EQ(WEXITSTATUS(raw), c.status) << err;
  const std::string file = (dir / c.file).string();
  EXPECT_NE(err.find(file), std::string::npos) << err;
  EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;

  const nlohmann::json summary =
      nlohmann::json::parse(test_support::ReadText((dir / "out").string()));
  const int stored =
      engine::SettingsStore::ReadStored((dir / "settings.json").string()).at("level");
  EXPECT_EQ(summary["level_after"], stored);
  if (c.storedLevel != 0) {
    EXPECT_EQ(summary["result"], "won");
    EXPECT_EQ(stored, c.storedLevel);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FileSizeLimitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
