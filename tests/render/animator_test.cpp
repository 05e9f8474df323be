#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "game/registration_list.h"

namespace {

// A camera with a short shake on x and a field-of-view kick, as the duel's camera uses them.
const char* kCameraScene = R"({"objects": [{"name": "cam", "position": [0, 2, -10],
  "components": [{"type": "Camera", "fieldOfView": 60},
    {"type": "Animator", "states": [
      {"name": "cs", "length": 0.2, "tracks": [
        {"property": "localPosition.x", "keys": [[0, 0], [0.1, 0.4], [0.2, 0]]}]},
      {"name": "cftap", "length": 0.3, "trigger": "tap", "tracks": [
        {"property": "fieldOfView", "keys": [[0, 60], [0.1, 54], [0.3, 60]]}]}]}]}]})";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mirthwell::RegisterGameTypes();
    scene = engine::LoadSceneFromText(kCameraScene, "camera.json");
    scene->Awake();
    object = scene->Find("cam");
    animator = object->GetComponent<engine::Animator>();
    camera = object->GetComponent<engine::Camera>();
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i)
      engine::PlayFrame(*scene, 0.05f);
  }
  std::unique_ptr<engine::Scene> scene;
  engine::SceneObject* object = nullptr;
  engine::Animator* animator = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(AnimatorTest, PlaysAStateFromItsStartAndEndsAtItsLastPose) {
  animator->Play("cs");
  Step(1);
  // Midway between the keys 0 at 0 s and 0.4 at 0.1 s, so linear blending gives 0.2.
  EXPECT_NEAR(object->transform().localPosition().x, 0.2f, 1e-5);
  Step(1);
  EXPECT_NEAR(object->transform().localPosition().x, 0.4f, 1e-5);
  // Playing again restarts from the first key, not from where the state had got to.
  animator->Play("cs");
  // No frame has run since the restart, so Play itself must apply the first key's pose.
  EXPECT_EQ(animator->stateTime(), 0.0f);
  EXPECT_NEAR(object->transform().localPosition().x, 0.0f, 1e-6);
  // Five frames make 0.25 s, past the 0.2 s length, so the state has ended and its name is
  // cleared.
  Step(5);
  EXPECT_EQ(animator->currentState(), "");
  EXPECT_EQ(object->transform().localPosition(), glm::vec3(0, 2, -10));
}

TEST_F(AnimatorTest, TriggerPlaysItsStateOnTheCamera) {
  animator->SetTrigger("tap");
  EXPECT_EQ(animator->currentState(), "cftap");
  Step(2);
  EXPECT_NEAR(camera->fieldOfView, 54.0f, 1e-4);
  Step(10);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(AnimatorTest, UnknownStateKeepsTheCurrentOneAndWarns) {
  animator->Play("cs");
  // Capturing starts after the valid Play, and the count of 2 expects one warning from each
  // unknown name.
  engine::LogCapture log;
  animator->Play("nope");
  animator->SetTrigger("nope");
  EXPECT_EQ(animator->currentState(), "cs");
  EXPECT_EQ(log.Count("no state"), 2);
}

TEST_F(AnimatorTest, ReachableByNameFromTheSceneFile) {
  // std::any keeps the exact type it is given, so a bare literal would arrive as a const char*
  // instead of a std::string.
  object->SendMessage("Play", std::any(std::string("cftap")));
  EXPECT_EQ(animator->currentState(), "cftap");
}

// Halfway between two keys, an angle has turned half the short way round, whichever way that
// is; other properties go straight from value to value.
TEST(AnimationTrack, AnglesTurnTheShortWayRoundBothWays) {
  using P = engine::AnimatedProperty;
  struct Case {
    P property;
    float from, to;
    float halfway;
  } cases[] = {
      {P::EulerZ, 10, 350, 0},      {P::EulerZ, 350, 10, 360}, {P::EulerX, 0, 270, -45},
      {P::EulerY, 0, -270, 45},     {P::EulerZ, 0, 180, 90},   {P::EulerZ, 0, -180, 90},
      {P::EulerZ, 0, 400, 20},      {P::EulerZ, 0, 100, 50},   {P::PositionX, 10, 350, 180},
      {P::FieldOfView, 60, -60, 0},
  };
  for (const Case& c : cases) {
    engine::AnimationTrack track;
    track.property = c.property;
    track.keys = {{0, c.from}, {1, c.to}};
    EXPECT_NEAR(track.Evaluate(0.5f), c.halfway, 1e-4)
        << "from " << c.from << " to " << c.to << ", property " << static_cast<int>(c.property);
  }
}

TEST(AnimatorFile, BadStatesAreRefusedWithTheirReason) {
  Mirthwell::RegisterGameTypes();
  struct Case {
    const char* states;
    const char* message;
  } cases[] = {
      {R"([{"name": "a", "tracks": [{"property": "color", "keys": [[0, 1]]}]}])",
       "unknown property \"color\""},
      {R"([{"name": "a", "tracks": [{"property": "fieldOfView", "keys": []}]}])",
       "needs a non-empty \"keys\" list"},
      {R"([{"name": "a", "tracks": [{"property": "fieldOfView", "keys": [[1, 0], [0, 1]]}]}])",
       "key times must not decrease"},
      {R"([{"length": 1}])", "needs a non-empty \"name\""},
      {R"([{"name": "a", "length": -1}])", "must not be negative"},
      {R"([{"name": "a", "lenght": 1}])", "unknown state key \"lenght\""},
  };
  for (const Case& c : cases) {
    std::string text = std::string(R"({"objects": [{"name": "cam", "components": [)") +
                       R"({"type": "Animator", "states": )" + c.states + "}]}]}";
    try {
      engine::LoadSceneFromText(text, "anim.json");
      // Reached only if loading did not throw; the failure is non-fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "loaded: " << c.states;
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("states"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
