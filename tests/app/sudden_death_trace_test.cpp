// The sudden death as the program's trace shows it: it ends a duel that steady taps would freeze,
// and until it starts the duel is frame for frame the one of the scene without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_test_support.h"

namespace {

using apptest::ProgramRun;
using apptest::Read;
using Json = nlohmann::json;

constexpr double kSuddenDeath = 60;
// The start the checks below count from, whatever the scene tunes.
const std::vector<std::string> kStartAtAMinute = {"--set", "SuddenDeath:SuddenDeath.startTime=60"};
constexpr double kDeadline = 120;
constexpr double kFrame = 1.0 / 60;

// Taps `period` seconds apart from half a second in, for two and a half minutes.
std::string EvenTaps(double period) {
  std::ostringstream out;
  for (double t = 0.5; t < 150; t += period)
    out << t << " down 540 800\n" << t + 0.02 << " up 540 800\n";
  return out.str();
}

double StartTime(const std::vector<Json>& records) {
  for (const Json& r : records) {
    if (r["started"].get<bool>())
      return r["time"].get<double>();
  }
  return -1;
}

// The index of the first record of the sudden death; the record count when there is none.
std::size_t SuddenDeathStart(const std::vector<Json>& records) {
  std::size_t i = 0;
  while (i < records.size() && !records[i].value("suddenDeath", false))
    ++i;
  return i;
}

class SuddenDeathTraceTest : public apptest::ProgramTest {
 protected:
  // A headless duel of `taps` to its finish (or `seconds`), on the bundled scene or `scene`
  // with the overrides `sets`, traced.
  std::vector<Json> Trace(const std::string& taps, int seed, const std::string& scene = "",
                          double seconds = 150, const std::vector<std::string>& sets = {}) {
    const std::string script = (dir / "taps.txt").string();
    const std::string trace = (dir / "trace.jsonl").string();
    std::ofstream(script) << taps;
    // Each duel from level 1.
    std::filesystem::remove(dir / "settings.json");
    std::vector<std::string> args = {"--headless", "--until-finished",
                                     "--seconds",  std::to_string(seconds),
                                     "--seed",     std::to_string(seed),
                                     "--input",    script,
                                     "--trace",    trace};
    if (!scene.empty())
      args.insert(args.end(), {"--scene", scene});
    args.insert(args.end(), sets.begin(), sets.end());
    const ProgramRun run = Spinduel(args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<Json> out;
    std::istringstream lines(Read(trace));
    for (std::string line; std::getline(lines, line);)
      out.push_back(Json::parse(line));
    return out;
  }
};

// Taps 0.3 s apart never let the bottle turn: it climbs to the ceiling and stays, out of the
// bot's reach. Every such duel finishes by the deadline, and one that outlasts the minute is
// brought to its finish by the sudden death.
TEST_F(SuddenDeathTraceTest, EndsADuelOfTapsAThirdOfASecondApart) {
  constexpr int kSeeds = 40;
  std::vector<Json> records;
  std::size_t from = 0;
  for (int seed = 1; seed <= kSeeds && (records.empty() || from == records.size()); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    records = Trace(EvenTaps(0.3), seed, "", 150, kStartAtAMinute);
    ASSERT_FALSE(records.empty());
    const Json& last = records.back();
    ASSERT_TRUE(last["finished"].get<bool>()) << "unfinished at " << last["time"];
    from = SuddenDeathStart(records);
  }
  ASSERT_LT(from, records.size()) << "no duel of 0.3 s taps lasted a minute";
  const double start = StartTime(records);
  // The duel's clock counts the frame of the first tap as its first.
  EXPECT_NEAR(records[from]["time"].get<double>() - start, kSuddenDeath - kFrame, 1e-3);
  for (std::size_t i = 0; i < from; ++i)
    EXPECT_FALSE(records[i].contains("suddenDeath")) << "frame " << records[i]["frame"];
  for (std::size_t i = from; i < records.size(); ++i)
    ASSERT_EQ(records[i].value("suddenDeath", false), true) << "frame " << records[i]["frame"];
  std::size_t finish = from;
  while (!records[finish]["finished"].get<bool>())
    ++finish;
  EXPECT_LT(records[finish]["time"].get<double>() - start, kDeadline);
}

// Taps 0.7 s apart, on the bundled scene and on a copy without the sudden death: the same
// records, frame for frame, until the sudden death starts. The comparison must cover a whole
// minute, which a duel of aimed-by-chance taps seldom lasts, so both bottles get hit points
// enough for it, alike in both runs.
TEST_F(SuddenDeathTraceTest, ChangesNothingBeforeItStarts) {
  const std::vector<std::string> lasting = {"--set",
                                            "Player/Bottle:PlayerController.maxHitPoints=1000",
                                            "--set", "Bot/Bottle:BotController.maxHitPoints=1000"};
  std::vector<std::string> timed = lasting;
  timed.insert(timed.end(), kStartAtAMinute.begin(), kStartAtAMinute.end());
  const std::vector<Json> mended = Trace(EvenTaps(0.7), 1, "", 150, timed);
  ASSERT_LT(SuddenDeathStart(mended), mended.size()) << "the duel ended within the minute";

  Json scene = Json::parse(Read(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json"));
  Json& objects = scene["objects"];
  const std::size_t before = objects.size();
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if ((*it)["name"] == "SuddenDeath") {
      objects.erase(it);
      break;
    }
  }
  ASSERT_EQ(objects.size(), before - 1);
  const std::string plainScene = (dir / "plain.json").string();
  std::ofstream(plainScene) << scene.dump();
  const std::vector<Json> plain = Trace(EvenTaps(0.7), 1, plainScene, kSuddenDeath + 1, lasting);

  const std::size_t from = SuddenDeathStart(mended);
  EXPECT_NEAR(mended[from]["time"].get<double>() - StartTime(mended), kSuddenDeath - kFrame, 1e-3);
  ASSERT_GT(plain.size(), from);
  for (std::size_t i = 0; i < from; ++i)
    ASSERT_EQ(mended[i], plain[i]) << "frame " << i + 1;
  EXPECT_EQ(SuddenDeathStart(plain), plain.size());
}

}  // namespace
