#include <gtest/gtest.h>

#include "duel/health_bar.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/image.h"

namespace {

class HealthBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bottle = &scene.CreateObject("bottle");
    engine::SceneObject& barObject = scene.CreateObject("bar");
    image = &barObject.AddComponent<engine::Image>();
    bar = &barObject.AddComponent<HealthBar>();
    bar->fillImage = image;
    bar->target = bottle;
    bar->offset = {0, 1, 0};
    scene.Awake();
  }
  void Frame() { engine::PlayFrame(scene, 1.0f / 60.0f); }

  engine::Scene scene;
  engine::SceneObject* bottle = nullptr;
  engine::Image* image = nullptr;
  HealthBar* bar = nullptr;
};

TEST_F(HealthBarTest, TheAmountIsTheImagesFill) {
  bar->SetHealthAmount(0.25f);
  EXPECT_EQ(image->fillAmount, 0.25f);
  // Writing to the image directly shows that the bar reads its amount from there, not from a copy.
  image->fillAmount = 0.5f;
  EXPECT_EQ(bar->HealthAmount(), 0.5f);
}

TEST_F(HealthBarTest, OffsetStaysInWorldAxesWhenTheTargetTurns) {
  bottle->transform().SetPosition({2, 3, 0});
  bottle->transform().SetEulerAngles({0, 0, 180});  // upside down
  Frame();
  glm::vec3 p = bar->transform().position();
  EXPECT_NEAR(p.x, 2, 1e-6);
  // 3 + 1; an offset turned with the target would give 3 - 1 = 2.
  EXPECT_NEAR(p.y, 4, 1e-6);
  EXPECT_EQ(bar->transform().rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(HealthBarTest, StaysWhereItWasOnceTheTargetIsGone) {
  bottle->transform().SetPosition({1, 1, 0});
  bar->SetHealthAmount(0.4f);
  Frame();
  // The frame before left the bar at (1, 1, 0) + (0, 1, 0), which must outlast the bottle.
  scene.Destroy(*bottle);
  Frame();
  Frame();
  EXPECT_EQ(bar->transform().position(), glm::vec3(1, 2, 0));
  EXPECT_EQ(bar->HealthAmount(), 0.4f);
}

}  // namespace
