#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace engine;
using physics_test::Recorder;
using physics_test::World;

TEST(RigidBody, FallsUnderTheWorldsGravityAndRestsOnTheFloor) {
  World w;
  w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& o = w.Object("ball", {0, 3, 0});
  w.Sphere(o, 0.5f);
  RigidBody& rb = w.Body(o);
  w.Step();
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f);
  EXPECT_LT(o.transform().position().y, 3.0f);
  w.Step(150);
  EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}
