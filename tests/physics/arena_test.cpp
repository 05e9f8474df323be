#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "game/registration_list.h"
#include "support/fresh_context_support.h"

using namespace engine;

namespace {

// The bundled duel, started, with a ball of our own to throw around its arena.
class ArenaTest : public testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    scene.reset();
    run.reset();
  }
  // Each start a new run, as a new start of the program would be.
  void Start() {
    scene.reset();
    run.reset();
    run = std::make_unique<test_support::FreshRun>();
    Mirthwell::RegisterGameTypes();
    scene = LoadScene(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json");
    scene->Awake();
    Frames(1);
  }
  RigidBody& Ball(glm::vec3 position, glm::vec3 velocity, const std::string& tag) {
    SceneObject& o = scene->CreateObject("probe");
    o.SetTag(tag);
    o.transform().SetPosition(position);
    o.AddComponent<SphereCollider>().radius = 0.2f;
    auto& rb = o.AddComponent<RigidBody>();
    rb.SetVelocity(velocity);
    return rb;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine::PlayFrame(*scene, 1.0f / 60);
  }
  std::unique_ptr<test_support::FreshRun> run;
  std::unique_ptr<Scene> scene;
};

}  // namespace

TEST_F(ArenaTest, OnlyThePlayersTagCollectsTheCoinItFliesThrough) {
  for (const char* tag : {"player", "Player"}) {
    SCOPED_TRACE(tag);
    Start();
    SceneObject* coin = scene->Find("Coins/Coin1");
    ASSERT_NE(coin, nullptr);
    Ball(coin->transform().position() - glm::vec3(0, 4, 0), {0, 12, 0}, tag);
    Frames(60);
    const bool collected = std::string(tag) == "Player";
    EXPECT_EQ(scene->Find("Coins/Coin1/Body")->activeSelf(), !collected);
    EXPECT_EQ(scene->Find("Coins/Coin1/Sparkle")->activeSelf(), collected);
    EXPECT_EQ(coin->GetComponent<SphereCollider>()->enabled(), !collected);
    EXPECT_TRUE(scene->Find("Coins/Coin2/Body")->activeSelf());
  }
}

// The bottles' own zones carry the tags: a coin moved onto each bottle tells them apart.
TEST_F(ArenaTest, ThePlayersBottleCollectsACoinAndTheBotsDoesNot) {
  for (const std::string bottle : {"Bot/Bottle", "Player/Bottle"}) {
    SCOPED_TRACE(bottle);
    Start();
    SceneObject* coin = scene->Find("Coins/Coin1");
    ASSERT_NE(coin, nullptr);
    coin->transform().SetPosition(scene->Find(bottle)->transform().position());
    Frames(5);
    EXPECT_EQ(scene->Find("Coins/Coin1/Body")->activeSelf(), bottle != "Player/Bottle");
  }
}

TEST_F(ArenaTest, FastBallStaysBetweenTheWallsAndComesToRestOnTheFloor) {
  RigidBody& ball = Ball({0, 5, 0}, {-80, 0, 0}, "Untagged");
  ball.collisionDetectionMode = CollisionDetectionMode::Continuous;
  // The walls' inner faces, not their centres: a ball half sunk into a wall is already out.
  const auto face = [&](const char* wall, float side) {
    const SceneObject& o = *scene->Find(wall);
    const BoxCollider& box = *o.GetComponent<BoxCollider>();
    return o.transform().position().x +
           (box.center.x + side * box.size.x * 0.5f) * o.transform().localScale().x;
  };
  const float left = face("Arena/LeftWall", 1);
  const float right = face("Arena/RightWall", -1);
  ASSERT_LT(left, right);
  // The solver lets a fast body sink a little into a wall for a step before it pushes it out.
  constexpr float kRadius = 0.2f;
  constexpr float kSink = 0.05f;
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    float x = ball.position().x;
    ASSERT_GT(x, left + kRadius - kSink) << "frame " << i;
    ASSERT_LT(x, right - kRadius + kSink) << "frame " << i;
  }
  EXPECT_NEAR(ball.position().y, 0.2f, 0.05f);
}
