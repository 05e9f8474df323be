#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/screen.h"
#include "game/level_manager.h"

namespace {

TEST(LevelManager, FitsTheLeftWallToMinusTheRightOneWhereverItStoodAndClosesInWithTheFit) {
  engine::Screen::SetSize(1080, 2400);  // aspect 0.45
  engine::Scene scene;
  auto wall = [&](const char* name, glm::vec3 at) -> engine::BoxCollider& {
    engine::SceneObject& o = scene.CreateObject(name);
    o.transform().SetPosition(at);
    return o.AddComponent<engine::BoxCollider>();
  };
  engine::BoxCollider& left = wall("left", {-3.7f, 2, 0.5f});
  engine::BoxCollider& right = wall("right", {6, 9, 0});
  engine::BoxCollider& top = wall("top", {0, 18.5f, 0});
  top.transform().SetLocalScale({13, 1, 6});
  auto& level = scene.CreateObject("level").AddComponent<LevelManager>();
  level.left = &left;
  level.right = &right;
  level.top = &top;
  scene.Awake();

  level.GenerateLevel(3);
  EXPECT_FLOAT_EQ(right.transform().position().x, 4.8f);
  const glm::vec3 l = left.transform().position();
  EXPECT_EQ(l.x, -right.transform().position().x);
  EXPECT_EQ(l.y, 2);
  EXPECT_EQ(l.z, 0.5f);
  const glm::vec3 s = top.transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 10.6f);
  EXPECT_EQ(s.y, 1);
  EXPECT_EQ(s.z, 6);
  EXPECT_EQ(top.transform().position(), glm::vec3(0, 18.5f, 0));

  // Closed in, the walls keep to the fit: a new aspect moves them by the same share.
  level.CloseIn(0.5f, 4);
  EXPECT_FLOAT_EQ(right.transform().position().x, 2.4f);
  EXPECT_EQ(left.transform().position().x, -right.transform().position().x);
  EXPECT_FLOAT_EQ(top.transform().localScale().x, 5.8f);
  EXPECT_EQ(top.transform().position(), glm::vec3(0, 14.5f, 0));
  engine::Screen::SetSize(1080, 1920);
  level.OnFrame();
  EXPECT_FLOAT_EQ(right.transform().position().x, 3);
  EXPECT_EQ(top.transform().position(), glm::vec3(0, 14.5f, 0));
  level.CloseIn(1, 0);
  EXPECT_FLOAT_EQ(right.transform().position().x, 6);
  EXPECT_EQ(top.transform().position(), glm::vec3(0, 18.5f, 0));
}

// Narrower than the tallest phone, with no camera to keep the picture in shape, the walls still
// stand as they would on a 9:21 screen.
TEST(LevelManager, FitsTheWallsToNoNarrowerAspectThanItsLeast) {
  for (const auto& [w, h] : {std::pair(1080, 2520), std::pair(350, 1920), std::pair(1, 16384)}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::Screen::SetSize(w, h);
    engine::Scene scene;
    auto wall = [&](const char* name, float x) -> engine::BoxCollider& {
      engine::SceneObject& o = scene.CreateObject(name);
      o.transform().SetPosition({x, 9, 0});
      return o.AddComponent<engine::BoxCollider>();
    };
    auto& level = scene.CreateObject("level").AddComponent<LevelManager>();
    level.left = &wall("left", -6);
    level.right = &wall("right", 6);
    level.top = &wall("top", 0);
    scene.Awake();
    level.GenerateLevel(1);
    EXPECT_NEAR(level.right->transform().position().x, 6 * (9.0f / 21.0f) / 0.5625f, 1e-4);
    EXPECT_NEAR(level.top->transform().localScale().x, 2 * 6 * (9.0f / 21.0f) / 0.5625f + 1, 1e-4);
  }
  engine::Screen::SetSize(1080, 1920);
}

}  // namespace
