#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_runner.h"
#include "presentation/camera_controller.h"

namespace {

class CameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    targetObject = &scene.CreateObject("target");
    rigObject = &scene.CreateObject("rig");
    camera = &scene.CreateObject("camera", &rigObject->transform()).AddComponent<engine::Camera>();
    rig = &rigObject->AddComponent<CameraController>();
    rig->target = targetObject;
    rig->child = camera;
  }
  void Awake() { scene.Awake(); }
  void Frame(float dt = 1.0f / 60.0f) { engine::PlayFrame(scene, dt); }

  engine::Scene scene;
  engine::SceneObject* targetObject = nullptr;
  engine::SceneObject* rigObject = nullptr;
  engine::Camera* camera = nullptr;
  CameraController* rig = nullptr;
};

// The share is of what is left, not of the starting distance: the first frame covers 12 / 12 = 1,
// the second 11 / 12, which puts the rig at about 1.917.
TEST_F(CameraControllerTest, ClosesAFixedShareOfTheDistanceEachFrame) {
  targetObject->transform().SetPosition({12, 0, 0});
  Awake();
  Frame();
  EXPECT_NEAR(rigObject->transform().position().x, 1.0f, 1e-5);  // 1/12 of 12
  Frame();
  EXPECT_NEAR(rigObject->transform().position().x, 1.0f + 11.0f / 12.0f, 1e-5);
}

TEST_F(CameraControllerTest, PhysicsStepModeMovesOnlyInPhysicsSteps) {
  rig->updateMode = CameraController::UpdateMode::PhysicsStep;
  rig->smoothSpeed = 50;  // 50 x 0.02 = 1: each physics step lands on the goal
  targetObject->transform().SetPosition({4, 0, 0});
  Awake();
  Frame(0.01f);  // no physics step yet
  EXPECT_EQ(rigObject->transform().position().x, 0.0f);
  // Two frames of 0.01 s add up to one physics step of 0.02 s, and with a share of 1 it covers all
  // 4 units.
  Frame(0.01f);
  EXPECT_FLOAT_EQ(rigObject->transform().position().x, 4.0f);
}

TEST_F(CameraControllerTest, OffsetInSelfSpaceTurnsWithTheTargetAndWorldSpaceDoesNot) {
  struct Case {
    CameraController::Space space;
    glm::vec3 goal;
  } cases[] = {
      {CameraController::Space::Self, {-10, 0, 0}},  // the target's own back after a quarter turn
      {CameraController::Space::World, {0, 0, -10}},
  };
  targetObject->transform().SetEulerAngles({0, 90, 0});
  rig->offset = {0, 0, -10};
  rig->smoothSpeed = 10;  // 10 x 0.1 = 1: one frame lands on the goal
  Awake();
  for (const Case& c : cases) {
    rig->followSpace = c.space;
    Frame(0.1f);
    glm::vec3 p = rigObject->transform().position();
    EXPECT_NEAR(p.x, c.goal.x, 1e-4);
    EXPECT_NEAR(p.z, c.goal.z, 1e-4);
  }
}

TEST_F(CameraControllerTest, AngleFlagsGateTheTurnAndYawTakesTheShortWay) {
  // The rig's yaw has to be set before Awake for the offset to read 350 right after it.
  rigObject->transform().SetEulerAngles({0, 350, 0});
  targetObject->transform().SetEulerAngles({0, 20, 0});
  Awake();
  // The rig's own yaw at creation (350) is added to the target's: goal 370, i.e. 10.
  EXPECT_NEAR(rig->eulerOffsetY(), 350.0f, 1e-3);
  rig->followFlags = CameraController::FollowFlags(CameraController::X | CameraController::Y |
                                                   CameraController::Z);
  Frame(0.1f);
  EXPECT_NEAR(rigObject->transform().eulerAngles().y, 350.0f, 1e-3);  // no angle bit: no turn
  rig->followFlags = CameraController::AngleY;
  // 350 plus a quarter of 20 gives 355; blending the plain numbers 350 and 10 would give 265
  // instead.
  rig->smoothSpeed = 2.5f;  // t = 0.25: a quarter of the 20-degree arc through 0
  Frame(0.1f);
  EXPECT_NEAR(rigObject->transform().eulerAngles().y, 355.0f, 1e-3);
  rig->smoothSpeed = 10;
  Frame(0.1f);
  EXPECT_NEAR(rigObject->transform().eulerAngles().y, 10.0f, 1e-3);
}

TEST_F(CameraControllerTest, PositionFollowsEveryAxisWhateverThePositionBits) {
  rig->followFlags = CameraController::FollowFlags(0);
  rig->smoothSpeed = 10;
  targetObject->transform().SetPosition({1, 2, 3});
  Awake();
  Frame(0.1f);
  EXPECT_EQ(rigObject->transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(CameraControllerTest, FieldOfViewEasesEvenWhenFollowIsOffOrTargetGone) {
  targetObject->transform().SetPosition({6, 0, 0});
  Awake();
  rig->enableFollow = false;
  // With a share of 5 x 0.1 = 0.5 each frame halves the gap to 40: from 60 to 50, then to 45 and
  // 42.5 in the two later frames.
  rig->SetFieldOfView(40.0f);
  rig->smoothSpeed = 5;
  Frame(0.1f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
  EXPECT_EQ(rigObject->transform().position(), glm::vec3(0));

  rig->enableFollow = true;
  scene.Destroy(*targetObject);
  Frame(0.1f);  // destroyed at the end of this frame
  // Read only after this frame, since the rig may still follow the target until the destruction
  // takes effect.
  glm::vec3 last = rigObject->transform().position();
  Frame(0.1f);
  EXPECT_EQ(rigObject->transform().position(), last);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 42.5f);
  // Without a goal the easing stops where it is, at 42.5, and does not go back to 60.
  rig->SetFieldOfView(std::nullopt);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 42.5f);
}

TEST_F(CameraControllerTest, PublishesTheLastCreatedControllerAndItsCamera) {
  Awake();
  EXPECT_EQ(CameraController::Instance(), rig);
  EXPECT_EQ(CameraController::Camera(), camera);
}

}  // namespace
