#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir_support.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that can't be opened reads as an empty string, so a missing output shows up as a failed
// comparison or parse.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A headless run in a folder of its own, so no settings or reports land in the user's files.
class HeadlessInputTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = test_support::MakeTempDir("spinduel-input"); }
  void TearDown() override { fs::remove_all(dir); }

  // `scene` is relative to the source folder. Each entry of `extra` is quoted as one argument, so
  // an option and its value are passed as two entries.
  ProgramRun Spinduel(const std::string& script, const std::vector<std::string>& extra,
                      const std::string& scene = "tests/input/input_scene.json") {
    std::ofstream(dir / "touches.txt") << script;
    std::string command = std::string("'") + SPINDUEL_BIN + "' --headless --scene '" +
                          SPINDUEL_SOURCE_DIR + "/" + scene + "' --input '" +
                          (dir / "touches.txt").string() + "' --settings '" +
                          (dir / "settings.json").string() + "' --analytics '" +
                          (dir / "analytics.jsonl").string() + "'";
    for (const std::string& a : extra)
      command += " '" + a + "'";
    command += " > '" + (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. The code is unpacked only after a
    // normal exit; otherwise the status is -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Read(dir / "out");
    run.err = Read(dir / "err");
    return run;
  }
  fs::path dir;
};

TEST_F(HeadlessInputTest, ScriptedTapsHoldsAndDragsReachTheTestBench) {
  const std::string script =
      "# a quick tap: a press, no poll\n"
      "0.1 click 540 960\n"
      "# held still over three frames\n"
      "0.2 down 540 960\n"
      "0.25 up 540 960\n"
      "# a drag right by 0.4 of the 405-pixel stick, then past its edge and off\n"
      "0.5 down 100 100\n"
      "0.55 drag 262 100\n"
      "0.6 drag 1000 100\n"
      "0.6 up 1000 100\n";
  const ProgramRun run =
      Spinduel(script, {"--frames", "40", "--trace", (dir / "trace.jsonl").string()});
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> lines;
  std::istringstream trace(Read(dir / "trace.jsonl"));
  // Each log line gets its frame number in front, so the comparison below checks when a line
  // appeared as well as its text.
  for (std::string text; std::getline(trace, text);) {
    const nlohmann::json record = nlohmann::json::parse(text);
    for (const auto& line : record["log"])
      lines.push_back(std::string("f") + std::to_string(record["frame"].get<int>()) + " " +
                      line.get<std::string>());
  }
  const std::string started = "GameStarted Event Called!";
  const std::string still = "Drag: (0.0, 0.0)";
  // At 60 frames per second 0.2 s is frame 12 and 0.25 s frame 15, so the still press is polled in
  // frames 12 to 14. The drag covers 262 - 100 = 162 pixels, and 162 / 405 = 0.4; it shows twice
  // in frame 33, once for the move and once for the poll. The move of 900 pixels is held to 1.0,
  // and shows once because the release comes in the same frame, before a poll.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "f6 " + started, "f12 " + started, "f12 " + still, "f13 " + still,
                       "f14 " + still, "f30 " + started, "f30 " + still, "f31 " + still,
                       "f32 " + still, "f33 Drag: (0.4, 0.0)", "f33 Drag: (0.4, 0.0)",
                       "f34 Drag: (0.4, 0.0)", "f35 Drag: (0.4, 0.0)", "f36 Drag: (1.0, 0.0)"}));
}

TEST_F(HeadlessInputTest, MalformedScriptStopsTheRunBeforeItsFirstFrame) {
  const ProgramRun run = Spinduel("0 down 1 2\n0.5 down 3\n",
                                  {"--frames", "5", "--trace", (dir / "trace.jsonl").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "spinduel: " + (dir / "touches.txt").string() + ":2: missing Y coordinate\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(dir / "trace.jsonl"));
  EXPECT_FALSE(fs::exists(dir / "settings.json"));
}

TEST_F(HeadlessInputTest, DuelMenuTogglesVibrationsWithATapOnTheToggleAtAnyScreenSize) {
  // The toggle sits 48 reference pixels in from the top-right corner, 150 wide, over the
  // full-screen touch surface; the layout is made for 1080 x 1920 and scaled to the screen.
  struct Case {
    const char* screen;
    float scale;
  };
  for (const Case& c : {Case{"1080x1920", 1.0f}, Case{"540x960", 0.5f}}) {
    // The centre of the toggle, 48 in plus half of 150: (957, 1797) at full size and (478.5,
    // 898.5) at half. Y counts up from the bottom.
    const float x = (1080 - 48 - 75) * c.scale;
    const float y = (1920 - 48 - 75) * c.scale;
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    struct Taps {
      std::string script;
      int haptic;
    };
    for (const Taps& t :
         {Taps{"0.2 click " + at + "\n", 0},
          Taps{"0.2 click " + at + "\n0.3 down " + at + "\n0.4 up " + at + "\n", 1}}) {
      // Otherwise the run would start from the value the previous one stored, and one tap would no
      // longer end at 0.
      fs::remove(dir / "settings.json");
      const ProgramRun run =
          Spinduel(t.script, {"--frames", "30", "--screen", c.screen}, "assets/scenes/duel.json");
      ASSERT_EQ(run.status, 0) << run.err;
      const auto settings = nlohmann::json::parse(Read(dir / "settings.json"));
      // The fallback -1 matches neither expected value, so a setting that was never written fails
      // too.
      EXPECT_EQ(settings.value("haptic", -1), t.haptic) << c.screen << "\n" << t.script;
    }
  }
}

TEST_F(HeadlessInputTest, SpaceAndEnterTapLikeAPressAtTheMiddleOfTheScreen) {
  // The first tap starts the duel and launches; Space and Enter held together are one press.
  struct Case {
    std::string script;
    int launches;
  };
  // The keys at 0.2 and 1.2 s both fall within the 1.5 s run and give two launches; the key A
  // shows that other keys don't tap.
  for (const Case& c : {Case{"0.2 key Space\n", 1}, Case{"0.2 key Return\n", 1},
                        Case{"0.2 key Space\n1.2 key Return\n", 2}, Case{"0.2 key A\n", 0}}) {
    fs::remove(dir / "settings.json");
    const ProgramRun run = Spinduel(c.script, {"--seconds", "1.5"}, "assets/scenes/duel.json");
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole standard output is parsed as one JSON summary, so any other text printed there
    // would fail the test.
    const auto summary = nlohmann::json::parse(run.out);
    EXPECT_EQ(summary["player"]["launches"], c.launches) << c.script;
  }
}

}  // namespace
