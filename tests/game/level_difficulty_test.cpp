// The level bands: level 1 plays as the scene stands, a band's values are in place before the
// bottles are set up, and a table that cannot be played, or that would change what every duel
// keeps, is refused when the scene loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "game/game_manager.h"
#include "game/level_difficulty.h"
#include "game/progression_test_support.h"
#include "game/registration_list.h"

namespace {

using progression_test::Duel;

// The bundled scene without its level bands.
nlohmann::json WithoutBands() {
  // Edits a copy in memory, leaving the bundled file as it is.
  nlohmann::json scene = progression_test::DuelScene();
  for (nlohmann::json& o : scene["objects"]) {
    if (o["name"] != "GameManager")
      continue;
    nlohmann::json& components = o["components"];
    for (auto it = components.begin(); it != components.end(); ++it) {
      if ((*it)["type"] == "LevelDifficulty") {
        // Erasing invalidates the iterator, so the loop must be left at once rather than stepped
        // on.
        components.erase(it);
        break;
      }
    }
  }
  return scene;
}

// The first frame at which two traces part, or -1.
long FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Frames are counted from 1: traces {a, b} and {a, c} part at frame 2.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i])
      return static_cast<long>(i) + 1;
  }
  // When one trace is the beginning of the other, the answer is the first frame that only the
  // longer one has: lengths 3 and 5 give 4.
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size())) + 1;
}

TEST(LevelDifficulty, LevelOnePlaysFrameForFrameAsWithoutTheBands) {
  Duel duel;
  const std::string plain = progression_test::WriteScene(duel.dir(), "plain.json", WithoutBands());
  const std::string bundled = std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json";
  for (int seed : {2, 9}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::string> with = progression_test::TraceOf(duel.dir(), bundled, "", seed);
    // Two empty or very short traces would compare as equal and prove little, so the duel must
    // have run for more than 60 frames.
    ASSERT_GT(with.size(), 60u);
    // The trace with bands is compared with a run without them, then with a run whose settings
    // name level 1 outright, so a missing level has to play as level 1 too.
    EXPECT_EQ(FirstDifference(with, progression_test::TraceOf(duel.dir(), plain, "", seed)), -1);
    EXPECT_EQ(FirstDifference(
                  with, progression_test::TraceOf(duel.dir(), bundled, R"({"level": 1})", seed)),
              -1);
  }
  // A later level is a different duel, or the comparison above proves nothing.
  EXPECT_NE(FirstDifference(progression_test::TraceOf(duel.dir(), bundled, R"({"level": 10})", 2),
                            progression_test::TraceOf(duel.dir(), plain, R"({"level": 10})", 2)),
            -1);
}

TEST(LevelDifficulty, TheLevelsBandIsInPlaceBeforeTheBottlesAreSetUp) {
  const std::string table =
      "GameManager:LevelDifficulty.bands=["
      R"({"from": 2, "to": 4, "botBurstRange": [4, 4], "botSubShootInterval": [0.2, 0.3],)"
      R"( "botBurstInterval": [3, 3.5], "botShootForce": 25, "botMaxDamageSpeed": 20,)"
      R"( "botMaxHitPoints": 30, "playerMaxHitPoints": 30},)"
      R"({"from": 5, "to": 5, "botMaxDamageSpeed": 25}])";
  struct Case {
    int level;
    int shots;  // the first burst, drawn at set-up
    float shootForce;
    float maxDamageSpeed;
  };
  // The bottles as the scene tunes them, set here so that a band's change shows.
  const std::vector<std::string> overrides = {table,
                                              "Bot/Bottle:BotController.shootForce=18",
                                              "Bot/Bottle:BotController.maxDamageSpeed=40",
                                              "Bot/Bottle:BotController.burstInterval=[2,4]",
                                              "Bot/Bottle:BotController.maxHitPoints=30",
                                              "Player/Bottle:PlayerController.maxHitPoints=30"};
  // Levels before the first band keep the scene's bottles; past the last, the last band holds.
  const Case cases[] = {{1, -1, 18, 40},    {0, -1, 18, 40},         {-3, -1, 18, 40},
                        {2, 4, 25, 20},     {4, 4, 25, 20},          {5, -1, 18, 25},
                        {1000, -1, 18, 25}, {2147483647, -1, 18, 25}};
  Duel duel;
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    duel.Load("{\"level\": " + std::to_string(c.level) + "}", overrides);
    duel.Frames(1);
    ASSERT_EQ(GameManager::Instance()->CurrentLevel(), c.level);
    EXPECT_EQ(duel.bot().shootForce, c.shootForce);
    EXPECT_EQ(duel.bot().maxDamageSpeed, c.maxDamageSpeed);
    EXPECT_EQ(duel.bot().HitPoints(), 30);
    EXPECT_EQ(duel.player().HitPoints(), 30);
    if (c.shots > 0) {
      EXPECT_EQ(duel.bot().ShotsLeft(), c.shots);
      EXPECT_EQ(duel.bot().subShootInterval.min, 0.2f);
      EXPECT_EQ(duel.bot().burstInterval.max, 3.5f);
    } else {
      EXPECT_GE(duel.bot().ShotsLeft(), 2);
      EXPECT_LE(duel.bot().ShotsLeft(), 4);
      EXPECT_EQ(duel.bot().burstInterval.max, 4.0f);
    }
    EXPECT_EQ(duel.bot().HealthFraction(), 1.0f);
  }
}

// Whatever a band makes harder, at every level both bottles start with 30 hit points, spin at 120
// degrees a second, pause the spin for half a second after each launch and hit for at most 10,
// the attacker paying a fifth; the bot fires bursts of two to four shots at short intervals with
// a few seconds between bursts.
TEST(LevelDifficulty, TheBundledBandsKeepTheDuelsFixedFigures) {
  std::vector<int> levels = {1};
  const nlohmann::json scene = progression_test::DuelScene();
  for (const nlohmann::json& o : scene["objects"]) {
    for (const nlohmann::json& c : o.value("components", nlohmann::json::array())) {
      if (c["type"] == "LevelDifficulty") {
        for (const nlohmann::json& band : c["bands"])
          levels.push_back(band["from"].get<int>());
      }
    }
  }
  ASSERT_GT(levels.size(), 1u);
  levels.push_back(levels.back() + 100);  // past the last band
  Duel duel;
  for (int level : levels) {
    SCOPED_TRACE("level " + std::to_string(level));
    duel.Load("{\"level\": " + std::to_string(level) + "}");
    duel.Frames(1);
    ASSERT_EQ(GameManager::Instance()->CurrentLevel(), level);
    for (const Bottle* bottle :
         {static_cast<const Bottle*>(&duel.player()), static_cast<const Bottle*>(&duel.bot())}) {
      EXPECT_EQ(bottle->HitPoints(), 30);
      EXPECT_EQ(bottle->maxHitPoints, 30);
      EXPECT_EQ(bottle->cooldownTime, 0.5f);
      EXPECT_EQ(std::abs(bottle->rotateSpeed), 120.0f);
      EXPECT_EQ(bottle->maxDamage, 10.0f);
      EXPECT_EQ(bottle->selfHeadDamageRatio, 0.2f);
    }
    const BotController& bot = duel.bot();
    EXPECT_GE(bot.burstRange.min, 2.0f);
    EXPECT_LE(bot.burstRange.min, bot.burstRange.max);
    EXPECT_LE(bot.burstRange.max, 4.0f);
    EXPECT_GE(bot.burstInterval.min, 2.0f);
    EXPECT_LE(bot.burstInterval.max, 6.0f);
    EXPECT_GE(bot.subShootInterval.min, 0.05f);
    EXPECT_LE(bot.subShootInterval.max, 1.0f);
  }
}

TEST(LevelDifficulty, TablesThatCannotBePlayedAreRefusedAtLoadNamingTheBand) {
  struct Case {
    const char* bands;
    const char* names;
  };
  const Case cases[] = {
      {R"([{"from": 2, "to": 5}, {"from": 4, "to": 9}])",
       "[1] (levels 4-9).from: overlaps band [0] (levels 2-5)"},
      {R"([{"from": 6, "to": 9}, {"from": 2, "to": 4}])",
       "[1] (levels 2-4).from: overlaps band [0]"},
      {R"([{"from": 2, "to": 3}, {"from": 5, "to": 9}])",
       "[1] (levels 5-9).from: leaves a gap after band [0] (levels 2-3)"},
      {R"([{"from": 4, "to": 3}])", "[0].to: 3 is out of range"},
      {R"([{"from": 0, "to": 3}])", "[0].from: 0 is out of range"},
      {R"([{"to": 3}])", "[0].from: missing"},
      {R"([{"from": 2, "to": 3, "botBurstInterval": [3, 1]}])",
       "[0] (levels 2-3).botBurstInterval: [3, 1]: min above max"},
      {R"([{"from": 2, "to": 3, "botShootForce": 0}])",
       "[0] (levels 2-3).botShootForce: 0 is out of range (above 0, up to 60)"},
      {R"([{"from": 2, "to": 3, "botShootForce": 61}])",
       "[0] (levels 2-3).botShootForce: 61 is out"},
      {R"([{"from": 2, "to": 3, "botMaxDamageSpeed": -3}])",
       "[0] (levels 2-3).botMaxDamageSpeed: -3 is out of range"},
      {R"([{"from": 2, "to": 3, "botHitPoints": 40}])", "[0].unknown key \"botHitPoints\""},
      {R"([{"from": 2, "to": 3, "botMaxHitPoints": 1.5}])",
       "[0] (levels 2-3).botMaxHitPoints: expected"},
      {R"({"from": 2})", "expected an array of bands"},
      // The rules every duel keeps, named with the band that breaks them.
      {R"([{"from": 2, "to": 3, "botMaxHitPoints": 31}])",
       "[0] (levels 2-3).botMaxHitPoints: 31 breaks a rule of every duel: both bottles start with "
       "30 hit points"},
      {R"([{"from": 2, "to": 3}, {"from": 4, "to": 9, "playerMaxHitPoints": 29}])",
       "[1] (levels 4-9).playerMaxHitPoints: 29 breaks a rule of every duel: both bottles start"},
      {R"([{"from": 2, "to": 3, "botMaxHitPoints": 0}])", "botMaxHitPoints: 0 breaks a rule"},
      {R"([{"from": 2, "to": 3, "botBurstRange": [2, 5]}])",
       "[0] (levels 2-3).botBurstRange: [2, 5] breaks a rule of every duel: the bot fires bursts "
       "of two to four shots (both ends from 2 to 4)"},
      {R"([{"from": 7, "to": 7, "botBurstRange": [1, 3]}])",
       "[0] (level 7).botBurstRange: [1, 3] breaks a rule"},
      {R"([{"from": 2, "to": 3, "botBurstInterval": [1.5, 3]}])",
       "[0] (levels 2-3).botBurstInterval: [1.5, 3] breaks a rule of every duel: the bot pauses a "
       "few seconds between bursts (both ends from 2 to 6 s)"},
      {R"([{"from": 2, "to": 3, "botBurstInterval": [3, 6.5]}])",
       "botBurstInterval: [3, 6.5] breaks a rule"},
      {R"([{"from": 2, "to": 3, "botSubShootInterval": [0, 0.4]}])",
       "[0] (levels 2-3).botSubShootInterval: [0, 0.4] breaks a rule of every duel: the shots of a "
       "burst come at short intervals (both ends from 0.05 to 1 s)"},
      {R"([{"from": 2, "to": 3, "botSubShootInterval": [0.5, 1.2]}])",
       "botSubShootInterval: [0.5, 1.2] breaks a rule"},
  };
  const std::string file = std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json";
  Mirthwell::RegisterGameTypes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    // In the file itself and through an override alike.
    nlohmann::json scene = progression_test::DuelScene();
    for (nlohmann::json& o : scene["objects"]) {
      if (o["name"] == "GameManager")
        o["components"][0]["bands"] = nlohmann::json::parse(c.bands);
    }
    try {
      engine::LoadSceneFromText(scene.dump(), "levels.json");
      ADD_FAILURE() << "loaded";
    } catch (const engine::SceneError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("levels.json"), std::string::npos) << what;
      EXPECT_NE(what.find("GameManager"), std::string::npos) << what;
      EXPECT_NE(what.find("LevelDifficulty.bands"), std::string::npos) << what;
      EXPECT_NE(what.find(c.names), std::string::npos) << what;
    }
    try {
      engine::LoadScene(
          file,
          {engine::ParseOverride(std::string("GameManager:LevelDifficulty.bands=") + c.bands)});
      ADD_FAILURE() << "loaded";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
}

// The rules' edges are part of what a band may give the bot.
TEST(LevelDifficulty, BandsAtTheEdgesOfTheRulesLoad) {
  Mirthwell::RegisterGameTypes();
  nlohmann::json scene = progression_test::DuelScene();
  for (nlohmann::json& o : scene["objects"]) {
    if (o["name"] == "GameManager")
      o["components"][0]["bands"] = nlohmann::json::parse(
          R"([{"from": 2, "to": 2, "botBurstRange": [2, 4], "botBurstInterval": [2, 6],)"
          R"(  "botSubShootInterval": [0.05, 1], "botShootForce": 60, "botMaxDamageSpeed": 0.5,)"
          R"(  "botMaxHitPoints": 30, "playerMaxHitPoints": 30},)"
          R"( {"from": 3, "to": 3, "botBurstRange": [4, 4], "botBurstInterval": [6, 6],)"
          R"(  "botSubShootInterval": [1, 1]},)"
          R"( {"from": 4, "to": 4, "botBurstRange": [2, 2], "botBurstInterval": [2, 2],)"
          R"(  "botSubShootInterval": [0.05, 0.05]}])");
  }
  EXPECT_NO_THROW(engine::LoadSceneFromText(scene.dump(), "levels.json"));
}

}  // namespace
