// A soak failure is only useful if its note replays it: the random scripts must be valid touch
// scripts with the variety they promise, and the program fed one must play the very duel the
// soak played in-process, even after other duels ran in the same process.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "engine/platform/touch_script.h"
#include "engine/scene/registry.h"
#include "soak/random_touch_script_support.h"
#include "soak/soak_duel_support.h"
#include "support/temp_dir_support.h"

namespace {

constexpr double kCap = 90;

std::string Script(uint64_t seed) {
  return soak::RandomTouchScript(seed, soak::kScreenWidth, soak::kScreenHeight, kCap);
}

TEST(RandomTouchScript, IsAValidScriptWithEveryKindOfGesture) {
  bool secondFinger = false, sameFrameTap = false, click = false, idle = false, edge = false;
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string text = Script(seed);
    EXPECT_EQ(text, Script(seed));
    engine::TouchScript script;
    ASSERT_NO_THROW(script = engine::TouchScript::Parse(text, "soak")) << text;
    std::map<int, bool> down;
    std::map<int, double> downAt;
    double last = 0;
    for (const engine::TouchScript::Event& e : script.events()) {
      ASSERT_FALSE(e.isKey);
      const engine::PointerEvent& p = e.pointer;
      const int id = p.pointerId;
      EXPECT_TRUE(p.position.x >= 0 && p.position.x < soak::kScreenWidth && p.position.y >= 0 &&
                  p.position.y < soak::kScreenHeight)
          << "line " << e.line;
      edge |= p.position.x == 0 || p.position.y == soak::kScreenHeight - 1;
      idle |= e.time - last >= 2;
      last = e.time;
      secondFinger |= id == 1;
      switch (p.kind) {
        case engine::PointerEvent::Kind::Down:
          EXPECT_FALSE(down[id]) << "pressed twice, line " << e.line;
          down[id] = true;
          downAt[id] = e.time;
          break;
        case engine::PointerEvent::Kind::Drag:
          EXPECT_TRUE(down[id]) << "drag without a press, line " << e.line;
          break;
        case engine::PointerEvent::Kind::Up:
          EXPECT_TRUE(down[id]) << "release without a press, line " << e.line;
          down[id] = false;
          sameFrameTap |= e.time == downAt[id];
          break;
      }
    }
    click |= text.find(" click ") != std::string::npos;
    for (const auto& [id, isDown] : down)
      EXPECT_FALSE(isDown) << "finger " << id << " left down";
  }
  EXPECT_TRUE(secondFinger && sameFrameTap && click && idle && edge);
}

// The program's summary line for a soak duel's replay command.
engine::Json RunReplay(uint64_t seed, const std::string& scriptPath, const std::string& dir) {
  const std::string out = soak::CommandOutput(
      std::string(SPINDUEL_BIN) + " --headless --seed " + std::to_string(seed) + " --input '" +
      scriptPath + "' --until-finished --seconds 90 --settings '" + dir +
      "/settings.json' --analytics '" + dir + "/analytics.jsonl' 2>/dev/null");
  return engine::Json::parse(out, nullptr, false);
}

TEST(SoakReplay, TheProgramPlaysTheSameDuelAsTheSoak) {
  // A folder of this run's own: two test runs at once must not share one.
  const std::filesystem::path dir = test_support::MakeTempDir("spinduel-soak-replay");
  // Another duel first, so that anything one duel leaves behind in the process would show.
  soak::PlaySoakDuel(soak::DuelScenePath(), 1000, Script(1000), kCap);
  for (const uint64_t seed : {7u, 21u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string script = Script(seed);
    const soak::SoakDuelResult soaked =
        soak::PlaySoakDuel(soak::DuelScenePath(), seed, script, kCap);
    const std::string scriptPath = (dir / "script.input").string();
    std::ofstream(scriptPath) << script;
    std::filesystem::remove(dir / "settings.json");
    const engine::Json line = RunReplay(seed, scriptPath, dir.string());
    ASSERT_TRUE(line.is_object()) << line;
    EXPECT_EQ(line["frames"], soaked.frames);
    EXPECT_EQ(line["time"], soaked.time);
    EXPECT_EQ(line["result"], soaked.result);
    EXPECT_EQ(line["player"], soaked.player);
    EXPECT_EQ(line["bot"], soaked.bot);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Divides zero by zero once the duel has run half a second: what a broken normalisation does.
class ZeroOverZero : public engine::Component {
 public:
  void OnFrame() override {
    if (engine::Time::Now() > 0.5)
      sink = zero / zero;
  }
  volatile float zero = 0;
  volatile float sink = 0;
};

TEST(SoakTrapDeathTest, AnInvalidOperationStopsTheDuelAndNamesIt) {
  engine::Registry::Global().Add<ZeroOverZero>("SoakZeroOverZero");
  const auto path = std::filesystem::temp_directory_path() / "spinduel-soak-nan.json";
  std::ofstream(path)
      << R"({"objects": [{"name": "Nan", "components": [{"type": "SoakZeroOverZero"}]}]})";
  EXPECT_EXIT(soak::PlaySoakDuel(path.string(), 4242, "0.1 click 10 10\n", 5),
              testing::KilledBySignal(SIGFPE),
              "invalid operation.*seed 4242.*replay: spinduel --headless --seed 4242");
  std::filesystem::remove(path);
}

}  // namespace
