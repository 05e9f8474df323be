/*
 * Checks how colliders behave in the simulation: joining and leaving the world, shaping their
 * body, acting as triggers, following their transform and mixing materials. Each test builds its
 * own World of walls and bodies, steps it a set number of times and compares resting heights,
 * speeds or recorded reports with values worked out from the sizes. The step counts matter,
 * because a body needs enough of them to land or stop before it is measured.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_fixture.h"

using namespace engine;
using physics_test::Recorder;
using physics_test::World;

TEST(Collider, DeactivatedBodyLeavesTheWorldAndComesBackWhereItIsThen) {
  World w;
  SceneObject& shelf = w.Object("shelf", {0, 0, 0});
  w.Box(shelf, {4, 0.5f, 4});
  RigidBody& shelfBody = w.Body(shelf, false);
  shelfBody.isKinematic = true;
  SceneObject& ball = w.Object("ball", {0, 2, 0});
  w.Sphere(ball, 0.25f);
  w.Body(ball);
  w.Step();
  EXPECT_EQ(w.physics().BodyCount(), 2u);

  shelf.SetActive(false);
  // The body is gone as soon as the object is switched off, with no step in between.
  EXPECT_EQ(w.physics().BodyCount(), 1u);
  // 60 steps of 0.02 s are 1.2 s of free fall, about 7 units, which takes the ball from 2 to about
  // -5. It is thus still above the shelf's next place at -8.
  w.Step(60);
  EXPECT_LT(ball.transform().position().y, -1) << "fell through where the shelf was";

  shelf.transform().SetPosition({0, -8, 0});
  shelf.SetActive(true);
  w.Step(120);
  EXPECT_EQ(w.physics().BodyCount(), 2u);
  // The shelf's centre at -8, plus half its 0.5 height, plus the ball's radius.
  EXPECT_NEAR(ball.transform().position().y, -8 + 0.25f + 0.25f, 0.05f);
}

TEST(Collider, DisabledColliderLeavesItsBodysShape) {
  World w;
  w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& o = w.Object("body", {0, 1.5f, 0});
  w.Body(o);
  w.Box(o, {1, 1, 1});
  SceneObject& leg = w.Object("leg", {0, -1, 0}, &o);
  Collider& legBox = w.Box(leg, {1, 1, 1});
  w.Step(100);
  // The leg's centre is 1 below the body's and its box reaches 0.5 further, so the feet are on the
  // floor with the body at 1.5. Without the leg the body's own box rests at 0.5.
  EXPECT_NEAR(o.transform().position().y, 1.5f, 0.05f) << "standing on its leg";
  legBox.SetEnabled(false);
  EXPECT_FALSE(legBox.IsInWorld());
  w.Step(100);
  EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
  // Switching the collider off takes it out of the shape, but it still names the body it belongs
  // to.
  EXPECT_EQ(legBox.attachedRigidbody(), o.GetComponent<RigidBody>());
}

TEST(Collider, TriggerReportsOnceAndNothingWhileDisabled) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    World w;
    BoxCollider& coin = w.Wall("coin", {0, 0, 0}, {1, 1, 1});
    coin.isTrigger = true;
    coin.SetEnabled(enabled);
    auto& coinLog = coin.object().AddComponent<Recorder>();
    SceneObject& player = w.Object("player", {0, 3, 0});
    player.SetTag("Player");
    SphereCollider& ball = w.Sphere(player, 0.25f);
    RigidBody& rb = w.Body(player);
    auto& playerLog = player.AddComponent<Recorder>();
    w.Step(60);  // falls through the coin
    EXPECT_TRUE(playerLog.contacts.empty());
    EXPECT_LT(player.transform().position().y, -1) << "a trigger pushes nothing";
    // Exactly the speed of 60 steps of free fall, -11.772, so the trigger did not slow the ball at
    // all.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f * 60, 1e-3f);
    if (!enabled) {
      EXPECT_TRUE(coinLog.triggers.empty());
      EXPECT_TRUE(playerLog.triggers.empty());
      // The checks below index the lists, which are empty in this case.
      continue;
    }
    // The ball overlaps the coin for several steps, yet each side hears of it once and is given
    // the other's collider.
    ASSERT_EQ(coinLog.triggers.size(), 1u);
    EXPECT_EQ(coinLog.triggers[0], &ball);
    EXPECT_TRUE(coinLog.triggers[0]->object().CompareTag("Player"));
    ASSERT_EQ(playerLog.triggers.size(), 1u);
    EXPECT_EQ(playerLog.triggers[0], &coin);
  }
}

TEST(Collider, StaticColliderFollowsTheTransformTheGameGivesIt) {
  World w;
  BoxCollider& floor = w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& ball = w.Object("ball", {0, 3, 0});
  w.Sphere(ball, 0.5f);
  w.Body(ball);
  w.Step();
  // Fitted later, as the arena walls are to the screen.
  floor.transform().SetPosition({0, -2.5f, 0});
  // The scale stretches the box of height 1 to 3 around its centre at -2.5, which puts its top at
  // -1; the ball of radius 0.5 then rests at -0.5.
  floor.transform().SetLocalScale({1, 3, 1});
  w.Step(150);
  EXPECT_NEAR(ball.transform().position().y, -1 + 0.5f, 0.05f);
}

TEST(Collider, PairsUseTheAverageOfTheirMaterials) {
  struct Case {
    const char* name;
    float ballBounce, floorBounce;
    float minHeight, maxHeight;  // of the first bounce, dropped from 2 above the floor
  };
  // Bullet alone would multiply: 1 x 0 would not bounce at all.
  for (const Case& c : {Case{"dead", 0, 0, 0, 0.05f}, Case{"half", 1, 0, 0.3f, 0.7f},
                        Case{"lively", 1, 1, 1.6f, 2.1f}}) {
    SCOPED_TRACE(c.name);
    World w;
    w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20}).bounciness = c.floorBounce;
    SceneObject& ball = w.Object("ball", {0, 2.5f, 0});
    w.Sphere(ball, 0.5f).bounciness = c.ballBounce;
    RigidBody& rb = w.Body(ball);
    rb.angularDrag = 0;
    float lowest = 10, bounce = 0;
    for (int i = 0; i < 150; ++i) {
      w.Step();
      float h = ball.transform().position().y - 0.5f;
      // The bounce is only recorded after the ball has come within 0.05 of the floor; otherwise
      // the starting height of 2 would count as the highest bounce. With an average of 0.5 the
      // ball leaves at half its speed and rises to a quarter of the drop, 0.5, inside the 0.3 to
      // 0.7 allowed.
      lowest = std::min(lowest, h);
      if (lowest < 0.05f)
        bounce = std::max(bounce, h);
    }
    EXPECT_GE(bounce, c.minHeight);
    EXPECT_LE(bounce, c.maxHeight);
  }
  for (float friction : {0.0f, 1.0f}) {
    SCOPED_TRACE(friction);
    World w;
    w.Wall("floor", {0, -0.5f, 0}, {40, 1, 40}).friction = friction;
    SceneObject& box = w.Object("box", {0, 0.2f, 0});
    w.Box(box, {2, 0.4f, 2}).friction = friction;  // flat, so it slides and does not tip
    RigidBody& rb = w.Body(box);
    rb.SetVelocity({5, 0, 0});
    // Friction 1 takes off 9.81 x 0.02 of speed per step, so 5 is used up after about 26 of the 50
    // steps.
    w.Step(50);
    if (friction == 0)
      EXPECT_NEAR(rb.velocity().x, 5, 0.01f);
    else
      EXPECT_NEAR(rb.velocity().x, 0, 0.01f);
  }
  // A pair slides by the average of its two frictions: 0 and 1 brake at half of g, where the
  // product would not brake at all.
  const struct { float floor, box; } pairs[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.2f, 0.6f}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p.floor << " on " << p.box);
    World w;
    w.Wall("floor", {0, -0.5f, 0}, {40, 1, 40}).friction = p.floor;
    SceneObject& box = w.Object("box", {0, 0.2f, 0});
    w.Box(box, {2, 0.4f, 2}).friction = p.box;
    RigidBody& rb = w.Body(box);
    // The push must start with the box already in contact, or part of the 20 steps would pass
    // without braking.
    w.Step(5);  // settled on the floor
    rb.SetVelocity({5, 0, 0});
    const int steps = 20;
    w.Step(steps);
    // For 0 and 1 this is 4.905, and over 20 steps of 0.02 s the speed falls from 5 to about 3.04.
    const float braking = 0.5f * (p.floor + p.box) * 9.81f;
    const float expected = 5 - braking * steps * engine::Time::FixedDeltaTime();
    EXPECT_NEAR(rb.velocity().x, expected, 0.25f);
  }
}
