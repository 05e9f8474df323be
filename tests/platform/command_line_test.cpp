// Command lines that cannot do what they say end in one line and status 2, never in a silent
// success or a run that never ends.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform_test_support.h"

namespace {

using platform_test::RunOptions;
using platform_test::RunProgram;
using platform_test::TempDir;

// One row of the table: the arguments to pass and the complaint they must cause. The name becomes
// part of the test's name, so it may hold only letters and digits and must differ from the other
// rows.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string error;  // the one line after "spinduel: "
};

// Adds nothing to the base class; it exists to give TEST_P and the table below a common suite to
// attach to.
class CommandLineRefused : public testing::TestWithParam<UsageCase> {};

// Starts the real program with a row's arguments and checks all it leaves behind: exit status,
// standard error and standard output.
TEST_P(CommandLineRefused, InOneLine) {
  const UsageCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {SPINDUEL_BIN};
  args.insert(args.end(), c.args.begin(), c.args.end());
  // Should one be accepted by mistake, it must not touch the player's files.
  args.insert(args.end(), {"--analytics", dir / "a.jsonl"});
  // A row that tests --settings itself keeps its own value. A second --settings after it could
  // replace the empty name that the row wants refused.
  if (std::find(c.args.begin(), c.args.end(), "--settings") == c.args.end())
    args.insert(args.end(), {"--settings", dir / "s.json"});
  RunOptions options;
  // Rows such as 1e300 seconds would run practically for ever if they were accepted. The limit
  // turns that into a failed test instead of a hanging one, and the time-out is asserted first
  // because the status says nothing about a run that was cut short.
  options.timeoutSeconds = 20;
  const auto run = RunProgram(args, options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 2);
  // Compares the whole of standard error, so an extra warning or a second line fails as well as a
  // wrong wording.
  EXPECT_EQ(run.err, "spinduel: " + c.error + "\n");
  EXPECT_TRUE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRefused,
    testing::Values(
        UsageCase{"WindowWithHeadless",
                  {"--headless", "--window", "100x100"},
                  "--window: only for window mode (headless uses --screen WxH)"},
        UsageCase{"ScreenshotWithHeadless",
                  {"--headless", "--screenshot", "x.png"},
                  "--screenshot: only for window mode, not with --headless"},
        UsageCase{"SamplesWithHeadless",
                  {"--headless", "--msaa", "2"},
                  "--msaa: only for window mode, not with --headless"},
        UsageCase{"EventScriptWithHeadless",
                  {"--headless", "--window-events", "e.txt"},
                  "--window-events: only for window mode, not with --headless"},
        UsageCase{"TooManySamples", {"--msaa", "64"}, "--msaa: at most 16, got \"64\""},
        UsageCase{"UnknownGl", {"--gl", "vulkan"}, "--gl: expected es or core, got \"vulkan\""},
        UsageCase{"GlWithHeadless",
                  {"--headless", "--gl", "es"},
                  "--gl: only for window mode, not with --headless"},
        // The value is shown escaped, so the message stays one line.
        UsageCase{"ValueWithControls",
                  {"--frames", "1\n\x1b[2J\xff"},
                  "--frames: expected a whole number of 0 or more, got \"1\\n\\u001b[2J\\xff\""},
        UsageCase{"ScreenshotOfNoFrame",
                  {"--screenshot", "x.png", "--frames", "0"},
                  "--screenshot: needs at least one frame, got --frames 0"},
        UsageCase{"EmptySettingsPath",
                  {"--headless", "--settings", ""},
                  "--settings: needs a file name, got \"\""},
        UsageCase{"EmptyTracePath",
                  {"--headless", "--trace", ""},
                  "--trace: needs a file name, got \"\""},
        UsageCase{"EndlessSeconds",
                  {"--headless", "--seconds", "1e300"},
                  "--seconds: at most 86400 seconds, got \"1e300\""},
        UsageCase{"EndlessFrames",
                  {"--headless", "--frames", "9223372036854775807"},
                  "--frames: at most 10000000, got \"9223372036854775807\""},
        UsageCase{"SeedWithSpaceAndMinus",
                  {"--headless", "--seed", " -1"},
                  "--seed: expected a whole number of 0 or more, got \" -1\""},
        UsageCase{"SeedWithSpace",
                  {"--headless", "--seed", " 5"},
                  "--seed: expected a whole number of 0 or more, got \" 5\""},
        UsageCase{"SeedWithPlus",
                  {"--headless", "--seed", "+5"},
                  "--seed: expected a whole number of 0 or more, got \"+5\""},
        UsageCase{"SeedPastSixtyFourBits",
                  {"--headless", "--seed", "18446744073709551616"},
                  "--seed: expected a whole number of 0 or more, got \"18446744073709551616\""},
        UsageCase{"HexadecimalSeconds",
                  {"--headless", "--seconds", "0x1p3"},
                  "--seconds: expected a number of seconds of 0 or more, got \"0x1p3\""},
        UsageCase{"InfiniteSeconds",
                  {"--headless", "--seconds", "inf"},
                  "--seconds: expected a number of seconds of 0 or more, got \"inf\""},
        UsageCase{"FramesWithPlus",
                  {"--headless", "--frames", "+5"},
                  "--frames: expected a whole number of 0 or more, got \"+5\""},
        UsageCase{"NegativeSeconds",
                  {"--headless", "--seconds", "-1"},
                  "--seconds: expected a number of seconds of 0 or more, got \"-1\""},
        UsageCase{
            "UnknownOption", {"--headless", "--fast"}, "unknown option \"--fast\" (see --help)"},
        UsageCase{"ScreenWithoutTimes",
                  {"--headless", "--screen", "1080"},
                  "--screen: expected WxH, got \"1080\""},
        UsageCase{"ScreenWithANegativeSide",
                  {"--headless", "--screen", "-1x100"},
                  "--screen: expected WxH, got \"-1x100\""},
        UsageCase{"ScreenOfNoPixels",
                  {"--headless", "--screen", "0x100"},
                  "--screen: each side must be 1 to 16384 pixels, got \"0x100\""},
        UsageCase{"ScreenPastTheLargestSide",
                  {"--headless", "--screen", "100x16385"},
                  "--screen: each side must be 1 to 16384 pixels, got \"100x16385\""},
        UsageCase{"SpeedOutOfRange",
                  {"--headless", "--speed", "101"},
                  "--speed: expected a speed from 0.05 to 100, got \"101\""},
        UsageCase{"SpeedWithoutAReplay",
                  {"--headless", "--speed", "2"},
                  "--speed: only for watching a replay in the window"},
        UsageCase{"RecordAndNoRecord",
                  {"--headless", "--record", "r", "--no-record"},
                  "--no-record: cannot be combined with --record"},
        UsageCase{"ReplayWithItsOwnInput",
                  {"--headless", "--replay", "r", "--autoplay"},
                  "--replay: cannot be combined with --autoplay (the replay holds what it needs)"},
        UsageCase{"BadOverride",
                  {"--headless", "--set", "a/b:Type.field"},
                  "--set: \"a/b:Type.field\": missing '=' (expected "
                  "path/to/object:Type.field=value)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A number of seconds too small for a double is 0 seconds, not an error about being negative.
TEST(CommandLine, SecondsTooSmallForADoubleMeanNone) {
  TempDir dir;
  // 1e-320 is below the smallest normal double, about 2.2e-308, where strtod may report a range
  // error just as it does for a number that is too large. The program has to tell the two apart.
  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--seconds", "1e-320", "--settings",
                               dir / "s.json", "--analytics", dir / "a.jsonl"});
  ASSERT_EQ(run.status, 0) << run.err;
  // With exceptions turned off, text that is not JSON gives a discarded value, so the next check
  // fails and prints the output instead of the test ending in a parse error.
  const auto summary = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(summary.is_object()) << run.out;
  // No time to simulate means no frames, yet the run still succeeds and prints its summary.
  EXPECT_EQ(summary["frames"], 0);
}

TEST(CommandLine, SummaryThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  RunOptions options;
  options.unwritableStdout = true;
  // The arguments are valid and the two frames can run; it is only the report at the end that
  // fails. That is why status 1 is expected here and not the 2 of a refused command line.
  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--frames", "2", "--settings",
                               dir / "s.json", "--analytics", dir / "a.jsonl"},
                              options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "spinduel: cannot write the summary to standard output\n");
}

TEST(CommandLine, DumpThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  // An ordinary file takes the place of the folder in the dump's path. Unlike a folder with its
  // write permission removed, this also stops a user who may write everywhere.
  platform_test::WriteText(dir / "file", "");
  // A folder that is a file: the dump cannot be created (root or not).
  const std::string dump = dir / "file/dump.json";
  const auto run = RunProgram({SPINDUEL_BIN, "--headless", "--frames", "2", "--dump", dump,
                               "--settings", dir / "s.json", "--analytics", dir / "a.jsonl"});
  EXPECT_EQ(run.status, 1);
  // The message must hold the full path and the system's own reason, here the text for ENOTDIR, so
  // that the user can see which part of the path is wrong.
  EXPECT_EQ(run.err, "spinduel: cannot write " + dump + ": Not a directory\n");
}

}  // namespace
