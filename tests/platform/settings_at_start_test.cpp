#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform_test_support.h"

namespace {

using platform_test::ReadText;
using platform_test::RunProgram;
using platform_test::TempDir;
using platform_test::WriteText;

struct BrokenFile {
  const char* name;
  std::string content;
  int levelKept;  // 1 when "level" falls back to its default
  int droppedKeys;
};

class SettingsAtStart : public testing::TestWithParam<BrokenFile> {};

// The program starts on a broken settings file, says so once per problem, keeps the file aside
// and saves what was still good at exit.
TEST_P(SettingsAtStart, BrokenFileIsKeptAsideAndTheGameRuns) {
  const BrokenFile& c = GetParam();
  TempDir dir;
  const std::string settings = dir / "settings.json";
  WriteText(settings, c.content);

  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--scene",
                               SPINDUEL_SOURCE_DIR "/assets/scenes/duel.json", "--frames", "3",
                               "--settings", settings, "--analytics", dir / "analytics.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;

  int warnings = 0;
  const std::string kWarning = "[warning] settings: ";
  for (std::size_t at = run.err.find(kWarning); at != std::string::npos;
       at = run.err.find(kWarning, at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, c.droppedKeys + 1) << run.err;
  EXPECT_NE(run.err.find("could not be read whole"), std::string::npos) << run.err;

  const auto summary = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(summary.is_object()) << run.out;
  EXPECT_EQ(summary["frames"], 3);
  EXPECT_EQ(summary["level_before"], c.levelKept);

  std::vector<std::string> copies;
  for (const std::string& name : dir.List()) {
    if (name.rfind("settings.json.corrupt-", 0) == 0)
      copies.push_back(name);
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadText(dir / copies[0]), c.content);

  // The clean file written at exit holds exactly the keys that were still good.
  const auto saved = nlohmann::json::parse(ReadText(settings), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.value("level", 1), c.levelKept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsAtStart,
    testing::Values(BrokenFile{"Empty", "", 1, 0},
                    BrokenFile{"Truncated", "{\"level\": 6, \"haptic\": 1", 6, 1},
                    BrokenFile{"NotJson", "level = 6", 1, 0},
                    BrokenFile{"WrongType", "{\"level\": \"6\", \"haptic\": 0}", 1, 1},
                    BrokenFile{"LargerThanAnyInteger",
                               "{\"haptic\": 1e400, \"level\": 6, \"coins\": 99999999999999999999}",
                               6, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Something at the settings path that is not a file is refused in one line, before the scene
// loads, and left as it was.
TEST(SettingsAtStart, SomethingNotAFileIsRefusedAndLeftAlone) {
  TempDir dir;
  const std::string settings = dir / "settings.json";
  ASSERT_EQ(mkdir(settings.c_str(), 0700), 0);
  WriteText(settings + "/inside", "kept");

  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--frames", "3", "--settings", settings,
                               "--analytics", dir / "analytics.jsonl"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "spinduel: settings file " + settings +
                         " is a directory, not a regular file; it is left untouched\n");
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"settings.json"}));
  EXPECT_EQ(ReadText(settings + "/inside"), "kept");
}

}  // namespace
