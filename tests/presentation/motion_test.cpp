#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/platform/settings_store.h"
#include "engine/render/material.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "presentation/presentation_test_support.h"
#include "presentation/ripple_generator.h"
#include "presentation/temp_world_canvas.h"
#include "presentation/transform_animator.h"
#include "presentation/ui_manager.h"

namespace {

// An animated object; the curve rises straight from 0 to 1 unless the fields bring their own.
std::string AnimatorScene(const std::string& fields) {
  // The default curve ends in a comma because the fields follow it directly, so the fields must
  // not be empty and must not end in a comma themselves.
  const std::string curve = fields.find("animationCurve") == std::string::npos
                                ? R"("animationCurve": [[0, 0], [1, 1]], )"
                                : "";
  // The nine numbers of the starting pose are all different, so a value written to the wrong axis
  // or property cannot pass for an untouched one.
  return R"({"objects": [{"name": "Thing", "position": [1, 2, 3], "rotation": [10, 20, 30],
    "scale": [4, 5, 6], "components": [{"type": "TransformAnimator", )" +
         curve + fields + "}]}]}";
}

TEST(TransformAnimator, DrivesOneAxisAlongItsCurve) {
  struct Case {
    const char* name;
    std::string fields;
    int frames;
    glm::vec3 position, euler, scale;
    bool animating;
  };
  const float dt = 1.0f / 60.0f;
  const Case cases[] = {
      {"offset 0.5 of 2 s starts 1 s in",
       R"("targetProperty": "Position", "affectedAxis": "Y",
        "timeOffset": 0.5, "animationTime": 2, "valueRange": [0, 10])",
       1,
       {1, (1 + dt) / 2 * 10, 3},
       {10, 20, 30},
       {4, 5, 6},
       true},
      {"offset 1 ends on the first frame",
       R"("targetProperty": "Scale", "affectedAxis": "Z",
        "timeOffset": 1, "valueRange": [2, 8])",
       1,
       {1, 2, 3},
       {10, 20, 30},
       {4, 5, 8},
       false},
      {"yaw ends at exactly 90, other angles kept",
       R"("targetProperty": "Rotation",
        "affectedAxis": "Y", "animationTime": 0.5, "valueRange": [0, 90])",
       40,
       {1, 2, 3},
       {10, 90, 30},
       {4, 5, 6},
       false},
      {"None only runs the timer",
       R"("targetProperty": "None", "animationTime": 0.5, "valueRange": [0, 90])",
       40,
       {1, 2, 3},
       {10, 20, 30},
       {4, 5, 6},
       false},
      {"an overshooting curve stops at the range's end",
       R"("targetProperty": "Position",
        "affectedAxis": "X", "animationTime": 1, "valueRange": [0, 4],
        "animationCurve": [[0, 0], [0.5, 3], [1, 1]])",
       30,
       {4, 2, 3},
       {10, 20, 30},
       {4, 5, 6},
       true},
      {"not on awake: nothing moves",
       R"("targetProperty": "Position", "animateOnAwake": false,
        "valueRange": [7, 9])",
       10,
       {1, 2, 3},
       {10, 20, 30},
       {4, 5, 6},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presentation_test::SceneFixture f(AnimatorScene(c.fields));
    f.Frames(c.frames, dt);
    const engine::Transform& t = f.Find("Thing").transform();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(t.localPosition()[i], c.position[i], 1e-4) << i;
      EXPECT_NEAR(t.localEulerAngles()[i], c.euler[i], 1e-3) << i;
      EXPECT_NEAR(t.localScale()[i], c.scale[i], 1e-5) << i;
    }
    EXPECT_EQ(f.Get<TransformAnimator>("Thing").IsAnimating(), c.animating);
  }
}

// The 30 frames move the timer well past its start, so reading 0.5 s (0.25 of 2 s) after
// StartAnimating shows a restart and not a continuation.
TEST(TransformAnimator, StartRestartsFromTheOffsetAndStopResetsTheTimer) {
  presentation_test::SceneFixture f(
      AnimatorScene(R"("targetProperty": "Position", "animationTime": 2,
      "timeOffset": 0.25, "valueRange": [0, 1])"));
  auto& a = f.Get<TransformAnimator>("Thing");
  f.Frames(30);
  a.StartAnimating();
  EXPECT_FLOAT_EQ(a.Timer(), 0.5f);
  a.StopAnimating();
  EXPECT_EQ(a.Timer(), 0.0f);
  // Read after the stop, so the exact comparison below fails if a stopped animator writes the
  // position even once more, for instance back to the start of its range.
  const float x = f.Find("Thing").transform().localPosition().x;
  f.Frames(5);
  EXPECT_EQ(f.Find("Thing").transform().localPosition().x, x);  // left where it was
}

// The yaw is multiplied on the right of the tilt, which turns the coin about its own up axis; the
// other order would turn it about the world's. The 90 degree tilt about z carries up from (0, 1,
// 0) to (-1, 0, 0). The dot product is taken without its sign because q and -q are the same
// rotation.
TEST(Rotator, SpinsAboutItsOwnTiltedAxis) {
  presentation_test::SceneFixture f(R"({"objects": [{"name": "Coin", "rotation": [0, 0, 90],
      "components": [{"type": "Rotator"}]}]})");
  f.Frames(60);  // 1 s at the default 30 degrees per second
  const glm::quat expected = engine::EulerToQuat({0, 0, 90}) * engine::EulerToQuat({0, 30, 0});
  const glm::quat got = f.Find("Coin").transform().rotation();
  EXPECT_NEAR(std::fabs(glm::dot(got, expected)), 1.0f, 1e-5);
  // Its own up axis did not move: it spins about it.
  EXPECT_NEAR(glm::length(f.Find("Coin").transform().up() - glm::vec3(-1, 0, 0)), 0.0f, 1e-5);
}

// The gap is (100, 10, 0) with the offset included, and 0.004 of it is (0.4, 0.04, 0). The second
// call passes less time than a physics step, so a follower that moved per rendered frame would
// fail the exact comparison.
TEST(SmoothFollow, ClosesSpeedTimesStepOfTheGapEachPhysicsStep) {
  presentation_test::SceneFixture f(R"({"objects": [{"name": "Target", "position": [100, 0, 0]},
      {"name": "Follower", "components": [{"type": "SmoothFollow", "target": "@Target",
       "offset": [0, 10, 0]}]}]})");
  f.Frames(1, 0.02f);  // one physics step: t = 0.2 x 0.02 = 0.004
  const glm::vec3 p = f.Find("Follower").transform().position();
  EXPECT_NEAR(p.x, 0.4f, 1e-5);
  EXPECT_NEAR(p.y, 0.04f, 1e-6);
  f.Frames(1, 0.01f);  // half a step: no physics step, no move
  EXPECT_EQ(f.Find("Follower").transform().position(), p);
}

// The pin sits at target plus offset, (3, 4, 5) + (1, 1, 1). Once the target is destroyed the pin
// must keep that place, neither falling back to the offset alone nor to the origin.
TEST(Positioner, PinsToTheTargetAndStaysPutOnceItIsGone) {
  presentation_test::SceneFixture f(R"({"objects": [{"name": "Target", "position": [3, 4, 5]},
      {"name": "Pin", "components": [{"type": "Positioner", "target": "@Target", "offset": [1, 1, 1]}]}]})");
  f.Frames(1);
  EXPECT_EQ(f.Find("Pin").transform().position(), glm::vec3(4, 5, 6));
  f.scene().Destroy(f.Find("Target"));
  f.Frames(2);
  EXPECT_EQ(f.Find("Pin").transform().position(), glm::vec3(4, 5, 6));
}

const char* kRippleScene = R"({"objects": [
  {"name": "Ripple", "components": [{"type": "Material", "shading": "Ripple"}]},
  {"name": "Camera", "components": [{"type": "Camera"},
    {"type": "RippleGenerator", "RippleMaterial": "@Ripple:Material", "ripplePosition": [0.25, 0.75]}]}
]})";

// GenerateRippleEffect writes the amount and centre to the material at once, without waiting for a
// frame. Each later frame multiplies the amount by 0.9: 45, 40.5, 36.45, 32.805. The centre's x
// and y differ so that swapping them would show.
TEST(RippleGenerator, StrengthDecaysByFrictionOncePerFrame) {
  presentation_test::SceneFixture f(kRippleScene);
  auto& ripple = f.Get<RippleGenerator>("Camera");
  auto& mat = f.Get<engine::Material>("Ripple");
  f.Frames(1);
  EXPECT_EQ(mat.GetFloat("_Amount"), 0.0f);
  ripple.GenerateRippleEffect();
  EXPECT_EQ(mat.GetFloat("_Amount"), 50.0f);
  EXPECT_EQ(mat.GetFloat("_CenterX"), 0.25f);
  EXPECT_EQ(mat.GetFloat("_CenterY"), 0.75f);
  // The trigger came between frames: the next frames write 45, 40.5, ...
  float expected = 50.0f;
  for (int i = 0; i < 4; ++i) {
    expected *= 0.9f;
    f.Frames(1);
    EXPECT_FLOAT_EQ(mat.GetFloat("_Amount"), expected) << i;
  }
  // A new trigger starts again from the maximum whatever is left.
  ripple.GenerateRippleEffect();
  // Exactly 50, not 50 added to the 32.805 still left.
  EXPECT_EQ(mat.GetFloat("_Amount"), 50.0f);
}

}  // namespace

namespace {

TEST(TempWorldCanvas, HandsItsChildrenToTheWorldCanvasInOrderWhereTheyStand) {
  engine::SettingsStore settings;
  engine::SettingsStore::SetCurrent(&settings);
  {
    std::unique_ptr<engine::Scene> scene = presentation_test::LoadDuelScene();
    engine::SceneObject& temp = scene->CreateObject("Temp");
    temp.transform().SetPosition({2, 3, 0});
    temp.transform().SetLocalScale(glm::vec3(0.5f));
    temp.AddComponent<TempWorldCanvas>();
    std::vector<glm::vec3> where;
    for (const char* name : {"A", "B", "C"}) {
      engine::SceneObject& child = scene->CreateObject(name, &temp.transform());
      child.transform().SetLocalPosition({static_cast<float>(where.size()), 1, 0});
      where.push_back(child.transform().position());
    }
    scene->Awake();
    engine::PlayFrame(*scene, 1.0f / 60.0f);
    engine::SceneObject* world = UIManager::Instance()->worldCanvas.Get();
    ASSERT_NE(world, nullptr);
    std::vector<std::string> moved;
    for (const engine::Transform* c : world->transform().children()) {
      const std::string& n = c->object().name();
      if (n == "A" || n == "B" || n == "C") {
        moved.push_back(n);
        EXPECT_NEAR(glm::length(c->position() - where[static_cast<std::size_t>(n[0] - 'A')]), 0,
                    1e-5);
        EXPECT_NEAR(c->lossyScale().x, 0.5f, 1e-5);
      }
    }
    EXPECT_EQ(moved, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(scene->Find("Temp"), nullptr);
  }
  engine::SettingsStore::SetCurrent(nullptr);
}

// A label on a world canvas of its own, at (3.5, 5.3, 0) in the world, stays there on the shared
// world canvas, which lays it out by its anchors from its own origin.
TEST(TempWorldCanvas, KeepsAUiElementWhereItShows) {
  engine::SettingsStore settings;
  engine::SettingsStore::SetCurrent(&settings);
  {
    std::unique_ptr<engine::Scene> scene = presentation_test::LoadDuelScene();
    engine::SceneObject& temp = scene->CreateObject("Temp");
    temp.transform().SetPosition({2, 3, 0});
    temp.AddComponent<engine::Canvas>().renderMode = engine::Canvas::RenderMode::WorldSpace;
    temp.AddComponent<engine::RectTransform>().sizeDelta = {4, 2};
    temp.AddComponent<TempWorldCanvas>();
    engine::SceneObject& label = scene->CreateObject("Label", &temp.transform());
    auto& rect = label.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 0};  // the canvas's lower-left corner, at (0, 2)
    rect.sizeDelta = {2, 0.5f};
    rect.anchoredPosition = {3.5f, 3.3f};
    label.AddComponent<engine::Text>().text = "+5";
    glm::vec3 before(0.0f);
    ASSERT_TRUE(engine::RectTransform::WorldPivotOf(label, before));
    EXPECT_NEAR(glm::length(before - glm::vec3(3.5f, 5.3f, 0)), 0, 1e-5);
    scene->Awake();
    engine::PlayFrame(*scene, 1.0f / 60.0f);
    ASSERT_EQ(label.transform().parent(), &UIManager::Instance()->worldCanvas->transform());
    glm::vec3 after(0.0f);
    ASSERT_TRUE(engine::RectTransform::WorldPivotOf(label, after));
    EXPECT_NEAR(glm::length(after - before), 0, 1e-5);
  }
  engine::SettingsStore::SetCurrent(nullptr);
}

}  // namespace
