// The arena on screens of every shape the program takes: autoplayed duels finish with both
// bottles inside the walls in every traced frame, the sudden death closing in on the narrowest
// arena as on the default one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_test_support.h"

namespace {

using apptest::ProgramRun;
using apptest::Read;
using ArenaScreenTest = apptest::ProgramTest;
using Json = nlohmann::json;

// Half a bottle's width: a bottle whose middle is further than this beyond a wall, the floor or
// the ceiling has left the arena.
constexpr double kHalfWidth = 0.4;
// A running duel ends by then, the sudden death's drain at the latest.
constexpr double kDeadline = 120;

TEST_F(ArenaScreenTest, DuelsOnEveryScreenFinishWithBothBottlesInside) {
  const struct {
    const char* screen;
    bool lasting;  // both bottles with hit points enough to last into the sudden death
  } cases[] = {
      {"1x1", false},      {"100x16384", false}, {"16384x100", false}, {"350x1920", false},
      {"300x1920", false}, {"540x960", false},   {"1080x2520", false}, {"16384x16384", false},
      {"350x1920", true},  {"16384x100", true},
  };
  const std::string trace = (dir / "trace.jsonl").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.lasting ? ", lasting" : ""));
    std::vector<std::string> args = {
        "--headless", "--autoplay", "--until-finished", "--screen", c.screen, "--trace", trace};
    if (c.lasting)
      args.insert(args.end(), {"--set", "Player/Bottle:PlayerController.maxHitPoints=1000", "--set",
                               "Bot/Bottle:BotController.maxHitPoints=1000"});
    // Each duel from level 1.
    std::filesystem::remove(dir / "settings.json");
    const ProgramRun run = Spinduel(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("outside the arena"), std::string::npos) << run.err;
    const Json summary = Json::parse(run.out);
    EXPECT_NE(summary["result"], "none");

    std::istringstream lines(Read(trace));
    double start = -1, last = 0;
    bool suddenDeath = false;
    long outside = 0;
    for (std::string line; std::getline(lines, line);) {
      const Json r = Json::parse(line);
      last = r["time"].get<double>();
      if (start < 0 && r["started"].get<bool>())
        start = last;
      suddenDeath = suddenDeath || r.value("suddenDeath", false);
      const Json& a = r["arena"];
      ASSERT_GT(a[2].get<double>() - a[0].get<double>(), 4 * kHalfWidth) << line;
      for (const char* who : {"player", "bot"}) {
        const Json& b = r[who];
        if (b["hp"].get<double>() <= 0)
          continue;
        const double x = b["pos"][0].get<double>(), y = b["pos"][1].get<double>();
        const bool in =
            x >= a[0].get<double>() - kHalfWidth && x <= a[2].get<double>() + kHalfWidth &&
            y >= a[1].get<double>() - kHalfWidth && y <= a[3].get<double>() + kHalfWidth;
        if (!in && outside++ == 0)
          ADD_FAILURE() << who << " outside the arena: " << line;
      }
    }
    EXPECT_EQ(outside, 0);
    ASSERT_GE(start, 0);
    EXPECT_LE(last - start, kDeadline);
    EXPECT_EQ(suddenDeath, c.lasting);
  }
}

}  // namespace
