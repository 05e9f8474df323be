#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "physics_fixture.h"

using namespace engine;
using physics_test::Recorder;
using physics_test::Spinner;
using physics_test::World;

namespace {

// A body of two parts like a bottle: a box below and a sphere "head" above.
struct TwoPart {
  SceneObject* root;
  RigidBody* body;
  // The two colliders sit on child objects, while the body and the recorder sit on the root.
  Collider* bottom;
  Collider* top;
  Recorder* recorder;
};

// The box reaches up to 0.5 and the head spans 0.55 to 1.15, so their heights do not overlap. Both
// stick out 0.3 to each side, so two such bodies meeting upright touch with both parts at once.
TwoPart MakeTwoPart(World& w, const std::string& name, glm::vec3 position) {
  TwoPart t{};
  t.root = &w.Object(name, position);
  t.body = &w.Body(*t.root, false);
  SceneObject& bottom = w.Object("bottom", {0, 0, 0}, t.root);
  t.bottom = &w.Box(bottom, {0.6f, 1.0f, 0.6f});
  SceneObject& top = w.Object("top", {0, 0.85f, 0}, t.root);
  t.top = &w.Sphere(top, 0.3f);
  t.recorder = &t.root->AddComponent<Recorder>();
  return t;
}

}  // namespace

TEST(Contact, OncePerPairWhileTouchingAndAgainAfterParting) {
  World w;
  BoxCollider& floor = w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
  auto& floorLog = floor.object().AddComponent<Recorder>();
  SceneObject& box = w.Object("box", {0, 1.5f, 0});
  BoxCollider& shape = w.Box(box, {1, 1, 1});
  w.Body(box);
  auto& boxLog = box.AddComponent<Recorder>();

  // One report has to cover the whole rest: the box stays on the floor for most of these 4
  // seconds.
  w.Step(200);  // falls, lands, rests for a few seconds
  ASSERT_EQ(boxLog.contacts.size(), 1u);
  ASSERT_EQ(floorLog.contacts.size(), 1u);
  EXPECT_EQ(boxLog.contacts[0].thisCollider, &shape);
  EXPECT_EQ(boxLog.contacts[0].otherCollider, &floor);
  EXPECT_EQ(floorLog.contacts[0].thisCollider, &floor);
  // The floor has no body of its own but is told about the box's.
  EXPECT_EQ(floorLog.contacts[0].otherRigidbody, box.GetComponent<RigidBody>());
  ASSERT_FALSE(boxLog.contacts[0].contacts.empty());
  // The normal points from the other collider towards the one reported to.
  EXPECT_GT(boxLog.contacts[0].contacts[0].normal.y, 0.9f);
  EXPECT_LT(floorLog.contacts[0].contacts[0].normal.y, -0.9f);

  // Lifted by its transform, which breaks the contact. Its underside is then 2 above the floor and
  // falls only about 0.15 in the next 5 steps.
  box.transform().SetPosition({0, 2.5f, 0});
  w.Step(5);
  EXPECT_EQ(boxLog.contacts.size(), 1u) << "parted, still in the air";
  w.Step(100);
  EXPECT_EQ(boxLog.contacts.size(), 2u);
  EXPECT_EQ(floorLog.contacts.size(), 2u);
}

// A pair apart for one step only (Bullet dropped its point) is still the same contact; apart for
// two or more it has ended, and touching again is a new one.
TEST(Contact, EndsOnceApartForLongerThanOneStep) {
  for (int apart : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(apart) + " steps apart");
    World w;
    w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& box = w.Object("box", {0, 0.5f, 0});
    w.Box(box, {1, 1, 1});
    RigidBody& body = w.Body(box);
    auto& log = box.AddComponent<Recorder>();
    w.Step(50);  // resting on the floor
    ASSERT_EQ(log.contacts.size(), 1u);
    const glm::vec3 rest = body.position();
    body.SetPosition(rest + glm::vec3(0, 3, 0));
    body.SetVelocity(glm::vec3(0));
    w.Step(apart);
    body.SetPosition(rest);
    body.SetVelocity(glm::vec3(0));
    w.Step(3);
    EXPECT_EQ(log.contacts.size(), apart == 1 ? 1u : 2u)
        << (apart == 1 ? "a single step apart ended the contact"
                       : "the contact outlasted its time apart");
  }
}

TEST(Contact, OnceWhileABallRollsOrIsTurnedOnTheFloor) {
  // Bullet lets the point of such a contact lapse for a step now and then.
  struct Case {
    const char* name;
    bool turnedByTheGame;
    float speed;
  };
  for (const Case& c : {Case{"rolling", false, 3}, Case{"turned in place", true, 0},
                        Case{"turned and rolling", true, 3}}) {
    SCOPED_TRACE(c.name);
    World w;
    w.Wall("floor", {0, -0.5f, 0}, {40, 1, 40});
    SceneObject& ball = w.Object("ball", {0, 0.5f, 0});
    w.Sphere(ball, 0.5f);
    RigidBody& rb = w.Body(ball);
    if (c.turnedByTheGame) {
      auto& spinner = ball.AddComponent<Spinner>();
      spinner.body = &rb;
      spinner.degreesPerStep = 7;
    }
    auto& log = ball.AddComponent<Recorder>();
    rb.SetVelocity({c.speed, 0, 0});
    w.Step(300);
    // Six seconds on the floor still count as one contact, so a point that lapses for a step must
    // not be taken for a parting.
    EXPECT_EQ(log.contacts.size(), 1u);
  }
}

TEST(Contact, NamesTheChildColliderThatTouched) {
  struct Case {
    const char* name;
    float wallY;  // a small wall at the height of one part only
    bool expectTop;
  };
  for (const Case& c : {Case{"head", 0.85f, true}, Case{"body", -0.2f, false}}) {
    SCOPED_TRACE(c.name);
    World w;
    TwoPart bottle = MakeTwoPart(w, "bottle", {0, 0, 0});
    // The wall is 0.3 high: centred at 0.85 it spans 0.7 to 1.0 and meets only the head, centred
    // at -0.2 it spans -0.35 to -0.05 and meets only the box. The way to it is 1.45, which takes
    // about 15 steps at speed 5.
    BoxCollider& wall = w.Wall("wall", {2, c.wallY, 0}, {0.5f, 0.3f, 2});
    bottle.body->SetVelocity({5, 0, 0});
    w.Step(40);
    ASSERT_EQ(bottle.recorder->contacts.size(), 1u);
    const Contact& contact = bottle.recorder->contacts[0];
    Collider* expected = c.expectTop ? bottle.top : bottle.bottom;
    EXPECT_EQ(contact.thisCollider, expected);
    EXPECT_EQ(contact.otherCollider, &wall);
    // The collider is the child's, but the body is the root's; the wall has none, hence the null
    // on the other side.
    EXPECT_EQ(contact.rigidbody, bottle.body);
    EXPECT_EQ(contact.otherRigidbody, nullptr);
    for (const ContactPoint& p : contact.contacts) {
      EXPECT_EQ(p.thisCollider, expected);
      EXPECT_EQ(p.otherCollider, &wall);
    }
  }
}

TEST(Contact, RelativeVelocityIsTakenBeforeTheSolverStopsThem) {
  // Gaps that close into an overlap, and one that leaves them just short of touching, which
  // Bullet resolves a step early.
  for (float gap : {3.0f, 2.81f, 2.805f}) {
    SCOPED_TRACE(gap);
    World w;
    // Each part is 0.3 wide from its centre, so the gap is the clear distance between the two.
    // They close 0.4 per step: after 7 steps, 2.8, a gap of 3 has 0.2 left and overlaps in the
    // next step, while 2.81 and 2.805 have only 0.01 and 0.005 left.
    TwoPart a = MakeTwoPart(w, "a", {-0.3f - gap / 2, 0, 0});
    TwoPart b = MakeTwoPart(w, "b", {0.3f + gap / 2, 0, 0});
    a.body->SetVelocity({10, 0, 0});
    b.body->SetVelocity({-10, 0, 0});
    bool stopped = false;
    a.recorder->onContact = [&](const Contact&) {
      // Reads the bodies' velocities during the report, when they are already near 0 although the
      // report itself still carries the speed of the impact.
      stopped = std::abs(a.body->velocity().x) < 1 && std::abs(b.body->velocity().x) < 1;
    };
    w.Step(20);
    ASSERT_EQ(a.recorder->contacts.size(), 2u);  // head on head, body on body
    ASSERT_EQ(b.recorder->contacts.size(), 2u);
    for (const Contact& c : a.recorder->contacts) {
      // The receiver's velocity minus the other's: 10 - (-10) = 20 for a, and -20 for b.
      EXPECT_NEAR(c.relativeVelocity.x, 20, 0.01f);
      EXPECT_NEAR(glm::length(c.relativeVelocity), 20, 0.01f);
    }
    for (const Contact& c : b.recorder->contacts)
      EXPECT_NEAR(c.relativeVelocity.x, -20, 0.01f);
    EXPECT_TRUE(stopped) << "the solver had already stopped them when the report came";
  }
}

TEST(Contact, HandlersMayChangeAnythingWithoutLosingLaterReports) {
  World w;
  BoxCollider& floor = w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
  auto& floorLog = floor.object().AddComponent<Recorder>();
  std::vector<std::string> floorHeard;  // report pointers are only good during the call
  floorLog.onContact = [&](const Contact& c) {
    floorHeard.push_back(c.otherCollider->object().name());
  };
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = w.Object("box" + std::to_string(i), {i * 2.0f, 0.6f, 0});
    w.Box(o, {1, 1, 1});
    // The undersides start 0.1 above the floor and at equal height, so the three boxes land
    // together and their reports fall due in the same step.
    w.Body(o).SetVelocity({0, -5, 0});
    boxes.push_back(&o);
  }
  int handled = 0;
  for (SceneObject* o : boxes) {
    o->AddComponent<Recorder>().onContact = [&](const Contact& c) {
      // Counts each call but lets only the first one act, so any later report would show up in the
      // count.
      if (handled++ > 0)
        return;
      // The first handler switches everything around it.
      for (SceneObject* other : boxes) {
        if (other != &c.thisCollider->object())
          other->SetActive(false);
      }
      // Made kinematic while its own report is being handled; it stays in the world and is one of
      // the two bodies counted at the end.
      c.rigidbody->isKinematic = true;
      c.rigidbody->SetVelocity({0, 10, 0});
      w.scene.Destroy(*boxes[2]);
      SceneObject& spawned = w.Object("spawned", {0, 5, 0});
      w.Box(spawned, {1, 1, 1});
      w.Body(spawned);
    };
  }
  w.Step(3);
  EXPECT_EQ(handled, 1) << "the other boxes were switched off before their turn";
  // Sorted because the order in which the floor hears of the boxes is not part of the check.
  std::sort(floorHeard.begin(), floorHeard.end());
  EXPECT_EQ(floorHeard, (std::vector<std::string>{"box0", "box1", "box2"}))
      << "the floor still hears of all three";
  w.Step(60);
  // One of the three boxes is destroyed and another switched off, and the floor has no body to
  // count.
  EXPECT_EQ(w.physics().BodyCount(), 2u);  // the kinematic box and the spawned one
}
