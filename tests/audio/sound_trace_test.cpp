// Headless duels, read through their traces: what the sound layer would play, frame by frame.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"

using audio_test::GameRun;
using audio_test::RunGame;
using audio_test::SoundNames;
using audio_test::TempDir;
using nlohmann::json;

namespace {

// Seed 3 is fixed so that two runs can be compared frame by frame; the counts expected below, such
// as more than 2 launches, are tied to the duel it gives.
const std::vector<std::string> kDuel = {"--headless", "--autoplay", "--until-finished", "--seed",
                                        "3"};

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// A record without an "events" key makes at() throw and fails the test, so it can't pass for a
// quiet frame.
bool HasEvent(const json& record, const std::string& event) {
  return Has(record.at("events").get<std::vector<std::string>>(), event);
}

}  // namespace

TEST(SoundTrace, SoundOnOrOffPlaysTheSameDuelAndOffPlaysNothing) {
  TempDir on, off;
  GameRun heard = RunGame(on, kDuel, "{}");
  GameRun silent = RunGame(off, kDuel, R"({"sound": 0})");
  ASSERT_EQ(heard.status, 0) << heard.err;
  ASSERT_EQ(silent.status, 0) << silent.err;
  // The loop indexes both traces with one counter, so unequal lengths have to stop the test here.
  ASSERT_EQ(heard.trace.size(), silent.trace.size());
  int sounds = 0;
  for (std::size_t i = 0; i < heard.trace.size(); ++i) {
    // Copies, since the sounds and some log lines are cut out of both records before they are
    // compared.
    json a = heard.trace[i];
    json b = silent.trace[i];
    sounds += static_cast<int>(a.at("sounds").size());
    EXPECT_TRUE(b.at("sounds").empty()) << "frame " << b.at("frame");
    for (json* r : {&a, &b}) {
      r->erase("sounds");
      // Analytics lines carry their own clock and session.
      json& log = r->at("log");
      // rfind from position 0 matches only at the start, so a line that mentions "analytics:"
      // further on is still compared.
      log.erase(std::remove_if(
                    log.begin(), log.end(),
                    [](const json& l) { return l.get<std::string>().rfind("analytics:", 0) == 0; }),
                log.end());
    }
    ASSERT_EQ(a, b) << "the duels part at frame " << i + 1;
  }
  // Without this, a duel that made no sound at all would pass the checks above.
  EXPECT_GT(sounds, 5);
}

TEST(SoundTrace, EachMomentIsHeardInItsFrame) {
  TempDir dir;
  GameRun run = RunGame(dir, kDuel, "{}");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.trace.empty());
  // The outcome is read from the last record, so the test holds whether the seeded duel is won or
  // lost.
  const bool won = run.trace.back().at("won").get<bool>();
  const std::string stinger = won ? "win" : "lose";
  const std::string panel = won ? "gameWinMenu" : "gameLoseMenu";

  float playerLaunchGain = -1;
  // -1 means not seen yet. The stinger and the panel keep their first frame, while a later finish
  // event would overwrite finishFrame.
  int launches = 0, hits = 0, finishFrame = -1, stingerFrame = -1, panelFrame = -1;
  for (const json& r : run.trace) {
    const std::vector<std::string> names = SoundNames(r);
    const int frame = r.at("frame").get<int>();
    if (HasEvent(r, "GameStart")) {
      EXPECT_TRUE(Has(names, "launch")) << "the first tap launches, and is heard";
      // Counts on the launch being first in the frame's list, as the gain is taken by position and
      // not by name.
      playerLaunchGain = r.at("sounds").at(0).at("gain").get<float>();
    }
    if (HasEvent(r, "GameWin") || HasEvent(r, "GameLose")) {
      finishFrame = frame;
      EXPECT_TRUE(Has(names, "shatter")) << "frame " << frame;
    }
    if (Has(names, stinger))
      stingerFrame = stingerFrame < 0 ? frame : stingerFrame;
    if (panelFrame < 0 && Has(r.at("panels").get<std::vector<std::string>>(), panel))
      panelFrame = frame;
    for (const json& s : r.at("sounds")) {
      const std::string name = s.at("name").get<std::string>();
      const float gain = s.at("gain").get<float>(), pitch = s.at("pitch").get<float>();
      if (name == "launch")
        ++launches;
      if (name == "head_hit" || name == "body_bump") {
        ++hits;
        // By the impact's strength, within the scene's ranges and a little random pitch.
        EXPECT_GE(gain, 0.3f - 1e-4f) << name;
        EXPECT_LE(gain, 1.0f + 1e-4f) << name;
        EXPECT_GT(pitch, 0.85f) << name;
        EXPECT_LT(pitch, 1.2f) << name;
      }
      EXPECT_GE(s.at("pan").get<float>(), -1.0f);
      EXPECT_LE(s.at("pan").get<float>(), 1.0f);
    }
  }
  EXPECT_GT(launches, 2);
  EXPECT_GT(hits, 0);
  ASSERT_GT(finishFrame, 0);
  // The stinger comes with the finish panel (never before it), a second after the shatter.
  EXPECT_EQ(stingerFrame, panelFrame);
  // With the shatter at frame 600, a stinger at 650 fails and one at 651 passes.
  EXPECT_GT(stingerFrame, finishFrame + 50);
  // The bot's launches are quieter than the player's.
  for (const json& r : run.trace) {
    for (const json& s : r.at("sounds")) {
      // Launches in the GameStart frame are skipped, as that frame set the limit. Had no start
      // been seen, the limit would still be -1 and a launch of ordinary gain would fail.
      if (s.at("name") == "launch" && !HasEvent(r, "GameStart")) {
        EXPECT_LE(s.at("gain").get<float>(), playerLaunchGain);
      }
    }
  }
}

TEST(SoundTrace, StoredSoundSettingReadsAnyNonZeroAsOn) {
  // No case stores 7, so as the fallback below it marks a missing key: "{}" gives 7 on both sides,
  // while a default of 1 written to the file would fail.
  struct Case {
    const char* settings;
    bool heard;
  } cases[] = {{"{}", true},
               {R"({"sound": 1})", true},
               {R"({"sound": 5})", true},
               {R"({"sound": -2})", true},
               {R"({"sound": 0})", false}};
  for (const Case& c : cases) {
    TempDir dir;
    GameRun run = RunGame(dir, {"--headless", "--autoplay", "--seconds", "2"}, c.settings);
    ASSERT_EQ(run.status, 0) << run.err;
    bool heard = false;
    for (const json& r : run.trace)
      heard = heard || !r.at("sounds").empty();
    EXPECT_EQ(heard, c.heard) << c.settings;
    // Reading the setting stores nothing new: the file keeps what it had.
    EXPECT_EQ(json::parse(audio_test::ReadText(dir / "settings.json")).value("sound", 7),
              json::parse(c.settings).value("sound", 7))
        << c.settings;
  }
}
