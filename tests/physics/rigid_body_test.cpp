/*
 * Runs small worlds for a set number of fixed steps and compares the resulting poses and speeds
 * with values worked out by hand. The tests cover gravity, force modes, kinematic switching,
 * continuous detection, frozen axes, rotation written by the game, repeatability and bodies nested
 * under other bodies. Each builds its objects through the fixture's World, changes the component
 * fields directly and then steps, since forces and poses take effect in the steps. Expected
 * numbers rest on a step of 0.02 s and gravity of 9.81.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/quaternion.hpp>

#include "physics_fixture.h"

using namespace engine;
using physics_test::Recorder;
using physics_test::Spinner;
using physics_test::World;

TEST(RigidBody, FallsUnderTheWorldsGravityAndRestsOnTheFloor) {
  World w;
  w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& o = w.Object("ball", {0, 3, 0});
  w.Sphere(o, 0.5f);
  RigidBody& rb = w.Body(o);
  w.Step();
  // The first step already applies gravity to the new body: 9.81 * 0.02 gives about 0.196
  // downwards.
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f);
  EXPECT_LT(o.transform().position().y, 3.0f);
  w.Step(150);
  EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}

TEST(RigidBody, ForceModesAndMass) {
  struct Case {
    ForceMode mode;
    float mass;
    float expected;  // velocity after one 0.02 s step from a push of 10
  };
  // Force gives 10 * 0.02 / mass, so 0.05 at mass 4, and Impulse gives 10 / mass, so 2.5.
  // Acceleration and VelocityChange leave the mass out, which is why their two rows expect the
  // same speed.
  const Case cases[] = {
      {ForceMode::Force, 1, 0.2f},        {ForceMode::Force, 4, 0.05f},
      {ForceMode::Acceleration, 1, 0.2f}, {ForceMode::Acceleration, 4, 0.2f},
      {ForceMode::Impulse, 1, 10},        {ForceMode::Impulse, 4, 2.5f},
      {ForceMode::VelocityChange, 1, 10}, {ForceMode::VelocityChange, 4, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " mass " << c.mass);
    World w;
    SceneObject& o = w.Object("box", {0, 0, 0});
    w.Box(o, {1, 1, 1});
    RigidBody& rb = w.Body(o, false);
    rb.mass = c.mass;
    rb.angularDrag = 0;
    w.Step();  // joins the world
    rb.AddForce({10, 0, 0}, c.mode);
    EXPECT_EQ(rb.velocity().x, 0) << "applied in the next step, not at once";
    w.Step();
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f);
    w.Step();
    // Without gravity the speed must hold. A push that was still applied in this step would double
    // it, for example from 0.2 to 0.4.
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f) << "forces last one step";
  }
}

TEST(RigidBody, KinematicPieceStaysUntilSwitchedThenFallsWithItsVelocity) {
  World w;
  SceneObject& broken = w.Object("broken", {0, 0, 0});
  SceneObject& piece = w.Object("piece", {1, 5, 0}, &broken);
  w.Box(piece, {0.3f, 0.3f, 0.3f});
  RigidBody& rb = w.Body(piece, false);
  rb.isKinematic = true;
  // Hiding the parent also takes the child's body out of the world, although the piece itself was
  // not switched off.
  broken.SetActive(false);
  w.Step(10);
  EXPECT_FALSE(rb.IsInWorld());

  // Moved while hidden, shown where it is then.
  broken.transform().SetPosition({2, 0, 0});
  broken.SetActive(true);
  w.Step(50);
  EXPECT_TRUE(rb.IsInWorld());
  // The piece keeps its local offset (1, 5, 0), so the parent at (2, 0, 0) puts it at (3, 5, 0).
  // The comparison is exact because a kinematic body must not drift at all in 50 steps.
  EXPECT_EQ(piece.transform().position(), glm::vec3(3, 5, 0));

  rb.isKinematic = false;
  rb.useGravity = true;
  rb.angularDrag = 0;
  rb.SetVelocity({4, 1, 0});
  const int steps = 25;
  w.Step(steps);
  const float dt = 0.02f;
  EXPECT_NEAR(rb.velocity().x, 4, 1e-4f);
  EXPECT_NEAR(rb.velocity().y, 1 - 9.81f * dt * steps, 1e-3f);
  // Semi-implicit Euler: each step moves by the velocity at its end.
  EXPECT_NEAR(piece.transform().position().x, 3 + 4 * dt * steps, 1e-3f);
  // Step k moves the piece by its speed after k steps of gravity, so the fall sums to 1 + 2 + ...
  // + 25 = 325 times 9.81 * 0.02 * 0.02, about 1.275. With 0.5 gained from the upward speed it
  // ends near 4.225.
  EXPECT_NEAR(piece.transform().position().y,
              5 + 1 * dt * steps - 9.81f * dt * dt * steps * (steps + 1) / 2, 1e-3f);
}

TEST(RigidBody, FastBodyDoesNotTunnelThroughAThinWallWithContinuousDetection) {
  struct Case {
    CollisionDetectionMode mode;
    bool passes;
  };
  // Without continuous detection it must go through, or this test could not fail.
  for (const Case& c : {Case{CollisionDetectionMode::Discrete, true},
                        Case{CollisionDetectionMode::Continuous, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    World w;
    // The wall spans x 4.75 to 5.25. From 0.8 the body's centre lands on 2.4, 4.0 and 5.6, and its
    // colliders reach 0.15 to either side, so it ends one step at 4.15 and has its rear at 5.45
    // after the next, touching nothing.
    w.Wall("wall", {5, 0, 0}, {0.5f, 10, 10});
    // Starts where its discrete steps (1.6 long) jump clean over the wall.
    SceneObject& bottle = w.Object("bottle", {0.8f, 0, 0});
    RigidBody& rb = w.Body(bottle, false);
    rb.collisionDetectionMode = c.mode;
    SceneObject& bottom = w.Object("bottom", {0, 0, 0}, &bottle);
    w.Box(bottom, {0.3f, 0.6f, 0.3f});
    SceneObject& top = w.Object("top", {0, 0.45f, 0}, &bottle);
    w.Sphere(top, 0.15f);
    // The recorder sits on the object with the body, while the colliders are on its children, so
    // this also relies on contacts being reported to the body's object.
    auto& log = bottle.AddComponent<Recorder>();
    rb.SetVelocity({80, 0, 0});
    w.Step(20);
    float x = bottle.transform().position().x;
    if (c.passes) {
      EXPECT_GT(x, 6);
    } else {
      EXPECT_LT(x, 5 - 0.25f);
      ASSERT_FALSE(log.contacts.empty());
      // The contact must carry the speed from before the hit, not what is left once the wall has
      // stopped the bottle.
      EXPECT_NEAR(log.contacts[0].relativeVelocity.x, 80, 0.01f);
    }
  }
}

// A bottle knocked sideways along the floor grazes the floor as it flies; the sweep must still
// find the wall ahead of it.
TEST(RigidBody, FastBodySlidingOnTheFloorStopsAtTheWall) {
  World w;
  w.Wall("floor", {0, -0.5f, 0}, {40, 1, 40});
  w.Wall("wall", {-7, 5, 0}, {3, 20, 6});  // inner face at x -5.5
  // A hair into the floor, 0.2 short of the wall, moving 0.74 a step.
  SceneObject& bottle = w.Object("bottle", {-4.9f, 0.29f, 0});
  RigidBody& rb = w.Body(bottle, false);
  rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
  w.Box(bottle, {0.8f, 0.6f, 0.8f});
  rb.SetVelocity({-37, -0.03f, 0});
  for (int i = 0; i < 10; ++i) {
    w.Step();
    // Checked after every step rather than at the end, so a bottle that dips into the wall and is
    // pushed out again fails too. Its left side is 0.4 from the centre, and 0.05 of overlap is
    // allowed.
    ASSERT_GT(bottle.transform().position().x - 0.4f, -5.5f - 0.05f) << "step " << i;
  }
}

TEST(RigidBody, PlaneConstrainedBodyKeepsZAndTiltsOnlyAboutZ) {
  World w;
  w.Wall("floor", {0, -0.5f, 0}, {40, 1, 40});
  SceneObject& bottle = w.Object("bottle", {0, 1.2f, 0.25f});
  bottle.transform().SetRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)));
  RigidBody& rb = w.Body(bottle);
  rb.constraints = RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                   RigidbodyConstraints::FreezeRotationY;
  w.Box(bottle, {0.6f, 1.4f, 0.6f});
  // Balls strike it off centre and out of the plane, again and again.
  for (int i = 0; i < 6; ++i) {
    // The balls start one unit further back and 0.2 higher each time, so they arrive one after
    // another at different heights. Their speed of 3 along z carries them from -0.6 towards the
    // bottle's plane and gives each hit a push out of it.
    SceneObject& ball = w.Object("ball" + std::to_string(i), {-3.0f - i, 1.5f + 0.2f * i, -0.6f});
    w.Sphere(ball, 0.3f);
    w.Body(ball).SetVelocity({12, 2, 3});
  }
  const float z0 = bottle.transform().position().z;
  float turned = 0;
  for (int i = 0; i < 500; ++i) {
    w.Step();
    glm::quat q = bottle.transform().rotation();
    // These are exact comparisons on purpose: frozen axes must keep their value, whereas a solver
    // that merely pulled the body back would leave small errors that add up over 500 steps.
    ASSERT_EQ(bottle.transform().position().z, z0) << "step " << i;
    ASSERT_EQ(q.x, 0) << "step " << i;
    ASSERT_EQ(q.y, 0) << "step " << i;
    // The bottle starts tilted by 20 degrees, so that is taken off and a change in either
    // direction counts.
    turned = std::max(turned, std::abs(glm::degrees(glm::angle(q)) - 20));
  }
  EXPECT_GT(turned, 5) << "the contacts did turn it about z";
}

TEST(RigidBody, RotationWrittenBetweenStepsIsWhereTheNextStepStartsAndKeepsItAwake) {
  for (bool spin : {false, true}) {
    SCOPED_TRACE(spin ? "spun every step" : "left alone");
    World w;
    w.Wall("floor", {0, -0.5f, 0}, {40, 1, 40});
    SceneObject& o = w.Object("bottle", {0, 0.5f, 0});
    w.Sphere(o, 0.5f);
    RigidBody& rb = w.Body(o);
    rb.constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationY;
    // The spinner turns about z, the one rotation axis left free above.
    if (spin)
      o.AddComponent<Spinner>().body = &rb;
    w.Step(300);
    // A resting body falls asleep; one the game turns every step must not.
    EXPECT_EQ(rb.IsSleeping(), !spin);
    if (spin) {
      // 300 steps of 2 degrees: 600, so it points where 240 degrees about z points.
      glm::vec3 up = o.transform().up();
      // Turning (0, 1, 0) by an angle a about z gives (-sin a, cos a), which for 240 degrees is
      // about (0.866, -0.5).
      EXPECT_NEAR(up.x, -std::sin(glm::radians(240.0f)), 1e-3f);
      EXPECT_NEAR(up.y, std::cos(glm::radians(240.0f)), 1e-3f);
    }
  }
}

namespace {

// Fills a walled arena with two bottles thrown at each other and 24 loose, tumbling pieces, so
// that many contacts depend on the order in which they are solved. Returns seven floats per
// watched object, position then rotation, in creation order, so two runs can be compared value by
// value.
std::vector<float> RunDuelSizedWorld() {
  World w;
  w.Wall("floor", {0, -0.5f, 0}, {12, 1, 4});
  w.Wall("left", {-6, 8, 0}, {1, 18, 4});
  w.Wall("right", {6, 8, 0}, {1, 18, 4});
  w.Wall("ceiling", {0, 17, 0}, {12, 1, 4});
  std::vector<SceneObject*> watched;
  for (int i = 0; i < 2; ++i) {
    SceneObject& b = w.Object("bottle" + std::to_string(i), {i ? 2.0f : -2.0f, 1, 0});
    RigidBody& rb = w.Body(b);
    rb.constraints = RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                     RigidbodyConstraints::FreezeRotationY;
    w.Box(b, {0.6f, 1.2f, 0.6f});
    SceneObject& head = w.Object("head", {0, 0.8f, 0}, &b);
    w.Sphere(head, 0.25f);
    rb.SetVelocity({i ? -6.0f : 6.0f, 9, 0});
    watched.push_back(&b);
  }
  for (int i = 0; i < 24; ++i) {
    SceneObject& p =
        w.Object("piece" + std::to_string(i), {-3 + 0.25f * i, 4 + 0.3f * (i % 5), 0.1f * (i % 3)});
    p.transform().SetRotation(glm::angleAxis(0.3f * i, glm::normalize(glm::vec3(1, 2, 3))));
    w.Box(p, {0.3f, 0.2f, 0.25f});
    w.Body(p).mass = 0.2f;
    watched.push_back(&p);
  }
  w.Step(300);
  std::vector<float> out;
  for (SceneObject* o : watched) {
    glm::vec3 p = o->transform().position();
    glm::quat q = o->transform().rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

}  // namespace

TEST(PhysicsWorld, SameWorldTwiceInOneProcessIsBitIdentical) {
  std::vector<float> first = RunDuelSizedWorld();
  std::vector<float> second = RunDuelSizedWorld();
  ASSERT_EQ(first.size(), second.size());
  // Compares the raw bits, so a difference in the last digit of one float fails. The sizes are
  // asserted first because memcmp reads the first run's length from both buffers.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(RigidBody, TurningABodyLeavesTheFallingBodiesBelowItAlone) {
  World w;
  SceneObject& bottle = w.Object("bottle", {0, 5, 0});
  w.Box(bottle, {0.5f, 1, 0.5f});
  RigidBody& rb = w.Body(bottle, false);
  auto& spinner = bottle.AddComponent<Spinner>();
  spinner.body = &rb;
  spinner.degreesPerStep = 5;
  SceneObject& broken = w.Object("broken", {0, 0, 0}, &bottle);
  SceneObject& piece = w.Object("piece", {2, 0, 0}, &broken);
  w.Box(piece, {0.2f, 0.2f, 0.2f});
  RigidBody& pieceBody = w.Body(piece);
  pieceBody.angularDrag = 0;
  w.Step(20);
  EXPECT_NEAR(glm::degrees(glm::angle(bottle.transform().rotation())), 100, 0.01f);
  glm::vec3 p = piece.transform().position();
  // The piece hangs two levels below the bottle in the hierarchy but has its own body. Had it
  // followed the parent's turn of 20 * 5 = 100 degrees, x would be about 2 * cos(100) = -0.35.
  EXPECT_NEAR(p.x, 2, 1e-4f) << "falls straight down, not swung round";
  EXPECT_NEAR(p.y, 5 - 9.81f * 0.02f * 0.02f * 20 * 21 / 2, 1e-3f);
  EXPECT_EQ(piece.transform().rotation(), glm::quat(1, 0, 0, 0));
}
