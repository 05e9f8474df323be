// What a headless run's summary and trace say, read as a tool reading them would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_test_support.h"

namespace {

using apptest::ProgramRun;
using apptest::Read;
using HeadlessRunTest = apptest::ProgramTest;
using Json = nlohmann::json;

// --until-finished stops at the finish, and otherwise at its cap: ten minutes of game time
// unless --frames or --seconds say otherwise.
TEST_F(HeadlessRunTest, UntilFinishedStopsAtTheFinishOrAtItsCap) {
  // Without --autoplay nobody plays, so the first three runs are expected to last until their cap:
  // 2 seconds at 60 frames a second is 120 frames.
  const struct {
    std::vector<std::string> args;
    long frames;  // 0: fewer than the default cap's, and a result
  } cases[] = {
      {{}, 600 * 60},
      {{"--seconds", "2"}, 120},
      {{"--frames", "45"}, 45},
      {{"--autoplay"}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--until-finished"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.empty() ? "no cap" : c.args[0]);
    const ProgramRun run = Spinduel(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Json summary = Json::parse(run.out);
    if (c.frames) {
      EXPECT_EQ(summary["frames"], c.frames);
      // Game time advances by 1/60 second a frame whatever the real speed, so 45 frames give 0.75.
      EXPECT_NEAR(summary["time"].get<double>(), c.frames / 60.0, 1e-3);
      EXPECT_EQ(summary["result"], "none");
    } else {
      // The played duel has to end before frame 36000; stopping there would mean the cap ended it
      // and not the finish.
      EXPECT_LT(summary["frames"].get<long>(), 600 * 60);
      EXPECT_NE(summary["result"], "none");
    }
  }
}

// Parses one JSON value per line, in file order. A blank or broken line makes parse throw, which
// fails the calling test.
std::vector<Json> Records(const std::string& text) {
  std::vector<Json> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    out.push_back(Json::parse(line));
  return out;
}

// ASSERT_TRUE returns from this helper only: a wrong shape is reported here and the caller carries
// on.
void ExpectVector(const Json& v, const char* what) {
  ASSERT_TRUE(v.is_array() && v.size() == 3) << what << ": " << v;
  for (const Json& x : v)
    EXPECT_TRUE(x.is_number()) << what << ": " << v;
}

// Every field of every record, against the summary and against the records around it.
TEST_F(HeadlessRunTest, TraceRecordsAgreeWithTheDuelAndTheSummary) {
  const std::string trace = (dir / "trace.jsonl").string();
  // Autoplay together with --until-finished makes the trace cover a whole duel, so the last record
  // can be expected to be the finished one.
  const ProgramRun run =
      Spinduel({"--headless", "--seed", "7", "--autoplay", "--until-finished", "--trace", trace});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json summary = Json::parse(run.out);
  const std::vector<Json> records = Records(Read(trace));
  // One record per frame, with none missing at either end. The minimum of three gives the checks
  // between neighbouring records something to compare.
  ASSERT_EQ(static_cast<long>(records.size()), summary["frames"].get<long>());
  ASSERT_GT(records.size(), 2u);

  const std::set<std::string> presets = {"RigidImpact", "MediumImpact", "HeavyImpact"};
  int starts = 0, finishes = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Json& r = records[i];
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(r["frame"], i + 1);
    // Index i holds frame i + 1, so records[59] is frame 60 at 1.0 second.
    EXPECT_NEAR(r["time"].get<double>(), (i + 1) / 60.0, 1e-4);
    for (const char* side : {"player", "bot"}) {
      const Json& b = r[side];
      EXPECT_TRUE(b["hp"].is_number());
      ExpectVector(b["pos"], "pos");
      ExpectVector(b["vel"], "vel");
      ExpectVector(b["up"], "up");
      // The three-argument hypot gives the vector's length, which must be 1 because up is a
      // direction.
      const float up =
          std::hypot(b["up"][0].get<float>(), b["up"][1].get<float>(), b["up"][2].get<float>());
      EXPECT_NEAR(up, 1.0f, 1e-3f) << side;
      EXPECT_GE(b["depth"].get<float>(), 0.0f);
      if (i > 0) {
        // A running count: it may stand still from one frame to the next but never drop.
        EXPECT_GE(b["launches"], records[i - 1][side]["launches"]);
      }
    }
    const Json& arena = r["arena"];
    // Fatal, because the comparisons below index up to 3 and reading past the end of a const JSON
    // array is undefined. The first two numbers are the low corner and the last two the high one.
    ASSERT_EQ(arena.size(), 4u);
    EXPECT_LT(arena[0], arena[2]);
    EXPECT_LT(arena[1], arena[3]);
    for (const Json& h : r["haptics"])
      EXPECT_TRUE(presets.count(h.get<std::string>())) << h;
    for (const Json& line : r["log"])
      EXPECT_TRUE(line.is_string());
    for (const Json& p : r["panels"])
      EXPECT_TRUE(p.is_string());
    // The flags change once each, in the frame whose events say so.
    const bool wasStarted = i > 0 && records[i - 1]["started"].get<bool>();
    // Before the first record both flags count as false, so a flag already set in frame 1 is a
    // change and needs its event too.
    const bool wasFinished = i > 0 && records[i - 1]["finished"].get<bool>();
    const Json& events = r["events"];
    const auto raised = [&](const char* name) {
      return std::find(events.begin(), events.end(), name) != events.end();
    };
    // A flip in either direction counts, so a flag that fell back to false would push the total
    // past one and fail the check after the loop.
    if (r["started"] != wasStarted) {
      ++starts;
      EXPECT_TRUE(raised("GameStart")) << events;
    }
    if (r["finished"] != wasFinished) {
      ++finishes;
      // The same record's won flag decides which of the two events must be there.
      EXPECT_TRUE(raised(r["won"].get<bool>() ? "GameWin" : "GameLose")) << events;
    }
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(records.front()["panels"].size() > 0);

  const Json& last = records.back();
  EXPECT_TRUE(last["finished"].get<bool>());
  EXPECT_EQ(summary["result"], last["won"].get<bool>() ? "won" : "lost");
  for (const char* side : {"player", "bot"}) {
    // Compared exactly, without a tolerance: the summary and the last record must describe the
    // same final state.
    EXPECT_EQ(summary[side]["hp"].get<float>(), last[side]["hp"].get<float>()) << side;
    EXPECT_EQ(summary[side]["launches"], last[side]["launches"]) << side;
  }
}

}  // namespace
