// Physics fields of the duel scene take only values that mean something, in the file and in
// --set alike: the rest is refused at load naming the field, before Bullet can crash on it or
// turn it into NaN.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "game/registration_list.h"

namespace {

using engine::SceneError;

// The macro must expand to a string literal, since the path is joined to it by literal
// concatenation.
const std::string kDuel = SPINDUEL_SOURCE_DIR "/assets/scenes/duel.json";

// A file that cannot be opened gives an empty string, which is not valid JSON, so ShippedDuelLoads
// would fail on it.
std::string DuelText() {
  std::ifstream in(kDuel);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the message of the SceneError, or "" when the text loads. The overrides are parsed
// outside the try, so a malformed `sets` entry throws out of here and fails the test instead of
// passing for a load error. The name "duel.json" is what the expected messages start with.
std::string LoadError(const std::string& text, const std::vector<std::string>& sets) {
  std::vector<engine::FieldOverride> overrides;
  for (const std::string& s : sets)
    overrides.push_back(engine::ParseOverride(s));
  try {
    engine::LoadSceneFromText(text, "duel.json", overrides);
  } catch (const SceneError& e) {
    return e.what();
  }
  return "";
}

// The baseline for the tests below: the unedited scene loads, so their errors come from the
// override or the edit they make.
TEST(PhysicalRanges, ShippedDuelLoads) {
  Mirthwell::RegisterGameTypes();
  EXPECT_EQ(LoadError(DuelText(), {}), "");
}

// A mass of 0 or 1e-30 lies inside the field's range of 0 to 10000 and is stopped by a separate
// rule for dynamic bodies, whose message has no "--set:" part. A mass of -1 already fails the
// range check. For a vector the message quotes the component that is out of range, as 1e+30 for
// the velocity.
TEST(PhysicalRanges, MeaninglessSetValuesAreRefusedNamingTheField) {
  Mirthwell::RegisterGameTypes();
  struct Case {
    const char* set;
    const char* message;  // after "duel.json: "
  } cases[] = {
      {"Player/Bottle:RigidBody.mass=0",
       "Player/Bottle: RigidBody.mass: a dynamic body needs a mass of at least 0.001"},
      {"Player/Bottle:RigidBody.mass=1e-30",
       "Player/Bottle: RigidBody.mass: a dynamic body needs a mass of at least 0.001"},
      {"Player/Bottle:RigidBody.mass=-1",
       "Player/Bottle: RigidBody.mass: --set: out of range: -1 (expected 0 to 10000)"},
      {"Player/Bottle:RigidBody.drag=-1",
       "Player/Bottle: RigidBody.drag: --set: out of range: -1 (expected 0 to 10000)"},
      {"Player/Bottle:RigidBody.velocity=[1e30,0,0]",
       "Player/Bottle: RigidBody.velocity: --set: out of range: 1e+30 (expected -10000 to 10000)"},
      {"Player/Bottle:PlayerController.shootForce=1e6",
       "Player/Bottle: PlayerController.shootForce: --set: out of range: 1000000 (expected -60 to "
       "60)"},
      {"Bot/Bottle:BotController.rotateSpeed=3.4e38",
       "Bot/Bottle: BotController.rotateSpeed: --set: out of range: 3.4e+38 (expected -10000 to "
       "10000)"},
      {"Arena/Floor:BoxCollider.bounciness=3.4e38",
       "Arena/Floor: BoxCollider.bounciness: --set: out of range: 3.4e+38 (expected 0 to 1)"},
      {"Arena/Floor:BoxCollider.friction=-0.5",
       "Arena/Floor: BoxCollider.friction: --set: out of range: -0.5 (expected 0 to 10000)"},
      {"Arena/Floor:BoxCollider.size=[1e30,1,1]",
       "Arena/Floor: BoxCollider.size: --set: out of range: 1e+30 (expected 0 to 10000)"},
      {"Arena:PhysicsSettings.stepsPerSecond=1e9",
       "Arena: PhysicsSettings.stepsPerSecond: --set: out of range: 1e+09 (expected 1 to 1000)"},
  };
  const std::string text = DuelText();
  for (const Case& c : cases)
    EXPECT_EQ(LoadError(text, {c.set}), std::string("duel.json: ") + c.message) << c.set;
}

TEST(PhysicalRanges, HugeScaleOrParticleCountInTheFileIsRefused) {
  Mirthwell::RegisterGameTypes();
  const std::string text = DuelText();
  struct Case {
    std::string from, to;
    const char* inMessage;
  } cases[] = {
      // The arena floor scaled by 1e30 crashed Bullet.
      {"\"name\": \"Floor\", \"position\": [0, -0.5, 0], \"scale\": [40, 1, 6]",
       "\"name\": \"Floor\", \"position\": [0, -0.5, 0], \"scale\": [1e30, 1, 6]",
       "Arena/Floor: scale: out of range: 1e+30 (expected -10000 to 10000)"},
      {"\"burstCount\": 18", "\"burstCount\": 100000000",
       "ParticleSystem.burstCount: out of range"},
  };
  // Each case edits a fresh copy of the text, replacing the first match of `from`, so one fault is
  // present at a time.
  for (const Case& c : cases) {
    std::string mutated = text;
    const std::size_t at = mutated.find(c.from);
    // Rewording the scene file can make the pattern vanish; this stops with the pattern in the
    // message before replace() would throw on npos.
    ASSERT_NE(at, std::string::npos) << c.from;
    mutated.replace(at, c.from.size(), c.to);
    // A substring is enough here, as the burstCount case does not spell out which object holds the
    // field.
    EXPECT_NE(LoadError(mutated, {}).find(c.inMessage), std::string::npos)
        << LoadError(mutated, {});
  }
}

}  // namespace
