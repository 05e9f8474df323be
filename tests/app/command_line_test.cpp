/*
 * Runs the real program with various arguments and compares its exit status, output and error
 * text. The fixture points the settings and analytics files into the test's own folder, so the
 * tests can look there for what a run left behind. Status 0 stands for success and 2 for a usage
 * error, which must print nothing on standard output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_test_support.h"

namespace {

namespace fs = std::filesystem;

using apptest::ProgramRun;
using apptest::Read;
using CommandLineTest = apptest::ProgramTest;

TEST_F(CommandLineTest, VersionAndHelpPrintAndExitWithoutPlaying) {
  const ProgramRun version = Spinduel({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("spinduel ") + SPINDUEL_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  for (const char* help : {"--help", "-h"}) {
    const ProgramRun run = Spinduel({help});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--version"), std::string::npos) << help;
  }
  // The fixture names this file on the command line of each run above, so its absence shows that
  // none of them began a level.
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));
}

TEST_F(CommandLineTest, ValuesGoAfterAnEqualsSignOrAsTheNextArgument) {
  const std::vector<std::string> apart = {"--headless",
                                          "--seed",
                                          "5",
                                          "--frames",
                                          "90",
                                          "--set",
                                          "GameManager:GameManager.joystickDiameter=300"};
  const std::vector<std::string> joined = {"--headless", "--seed=5", "--frames=90",
                                           "--set=GameManager:GameManager.joystickDiameter=300"};
  const ProgramRun a = Spinduel(apart);
  ASSERT_EQ(a.status, 0) << a.err;
  // Both runs share the folder, so settings left by the first could otherwise carry into the
  // second and the comparison would no longer be between equal starts.
  fs::remove(dir / "settings.json");
  const ProgramRun b = Spinduel(joined);
  ASSERT_EQ(b.status, 0) << b.err;
  // Equal outputs alone would also come from two runs that both ignored the values, so the frame
  // count is checked against the 90 asked for.
  EXPECT_EQ(nlohmann::json::parse(a.out)["frames"], 90);
  EXPECT_EQ(a.out, b.out);
}

TEST_F(CommandLineTest, MisusedEqualsSignsAndMissingValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Nothing after the equals sign is still a value, an empty one: --version= is refused for having
  // it and --frames= because it is no number, while a trailing --seed has no value at all.
  const Case cases[] = {
      {{"--headless=yes"}, "spinduel: --headless: takes no value, got \"yes\"\n"},
      {{"--version="}, "spinduel: --version: takes no value, got \"\"\n"},
      {{"--headless", "--frames="},
       "spinduel: --frames: expected a whole number of 0 or more, got \"\"\n"},
      {{"--bogus=1"}, "spinduel: unknown option \"--bogus=1\" (see --help)\n"},
      {{"--headless", "--seed"}, "spinduel: --seed: needs a value\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Spinduel(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CommandLineTest, ReportsCarryTheVersion) {
  const ProgramRun run = Spinduel({"--headless", "--frames=2"});
  ASSERT_EQ(run.status, 0) << run.err;
  // parse takes one JSON value and throws on anything after it, so this also requires the
  // two-frame run to have written exactly one record.
  const auto report = nlohmann::json::parse(Read(dir / "analytics.jsonl"));
  EXPECT_EQ(report["kind"], "level_started");
  EXPECT_EQ(report["version"], SPINDUEL_VERSION);
}

}  // namespace
