#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "duel/bottle_bar.h"
#include "duel_support.h"
#include "engine/core/time.h"
#include "engine/render/drawn_poses.h"
#include "engine/render/mesh_builder.h"
#include "engine/ui/rect_transform.h"

namespace duel_test {
namespace {

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The window's view of the duel: the drawn poses, brought up to date after each frame as the
// renderer does.
class Drawn {
 public:
  explicit Drawn(Duel& duel) : duel_(duel) {}
  void Frame(float seconds) {
    duel_.Frame(seconds);
    Update();
  }
  void Update() {
    std::vector<const engine::RigidBody*> bodies;
    std::vector<engine::DrawnPoses::Follow> follows;
    for (engine::Component* c : duel_.scene().AllComponents()) {
      if (!c->isActiveAndEnabled())
        continue;
      auto* body = dynamic_cast<engine::RigidBody*>(c);
      if (body && body->IsInWorld())
        bodies.push_back(body);
      if (auto* follower = dynamic_cast<engine::DrawnFollower*>(c))
        follows.push_back({&c->transform(), follower});
    }
    poses_.Update(duel_.scene(), bodies, follows);
  }
  glm::vec3 Position(const Bottle& bottle) const {
    return glm::vec3(poses_.WorldMatrix(bottle.transform())[3]);
  }
  // The drawn centre of a bar's visible group: its canvas is not turned.
  glm::vec3 Centre(const BottleBar& bar) const {
    const glm::vec4 r = bar.group->CanvasRect();
    const glm::vec4 at(r.x + r.z * 0.5f, r.y + r.w * 0.5f, 0, 1);
    return glm::vec3(poses_.WorldMatrix(bar.transform()) * at);
  }
  // The highest point of the drawn glass, from the mesh itself.
  float GlassTop(const engine::SceneObject& glass) const {
    const glm::mat4 m = poses_.WorldMatrix(glass.transform());
    float top = -1e9f;
    for (const engine::MeshVertex& v :
         engine::MeshBuilder::Build(engine::MeshKind::Bottle).vertices)
      top = std::max(top, (m * glm::vec4(v.position, 1)).y);
    return top;
  }
  // The drawn bottle's up axis.
  glm::vec3 Up(const Bottle& bottle) const {
    return glm::normalize(glm::vec3(poses_.WorldMatrix(bottle.transform())[1]));
  }

 private:
  Duel& duel_;
  engine::DrawnPoses poses_;
};

float Step() {
  return engine::Time::FixedDeltaTime();
}

// The player's bottle (without gravity or spin) flying sideways at 3 units per second, drawn for
// a few frames at the physics rate.
void FlySideways(Duel& duel, Drawn& drawn) {
  duel.Start();
  duel.Frames(1);
  duel.Place(duel.player(), {-2, 8, 0}, 0, {3, 0, 0});
  for (int i = 0; i < 4; ++i)
    drawn.Frame(Step());
}

// A 144 Hz display over a 60 Hz physics step: the physics pose stands still on most frames, the
// drawn one moves by the same amount on every frame.
TEST(DrawnPoses, MoveEvenlyOnEveryFrameOfAFasterDisplay) {
  Duel duel(Join(StillBottle("Player"), NoBotShots()));
  Drawn drawn(duel);
  FlySideways(duel, drawn);
  const float frame = 1.0f / 144.0f;
  int stillPhysics = 0;
  float lastDrawn = drawn.Position(duel.player()).x;
  float lastPhysics = duel.player().transform().position().x;
  for (int i = 0; i < 24; ++i) {
    drawn.Frame(frame);
    const float x = drawn.Position(duel.player()).x;
    EXPECT_NEAR(x - lastDrawn, 3 * frame, 1e-3) << "frame " << i;
    lastDrawn = x;
    const float physics = duel.player().transform().position().x;
    stillPhysics += physics == lastPhysics;
    lastPhysics = physics;
  }
  EXPECT_GT(stillPhysics, 8);  // the physics pose alone would repeat
}

// The bar over a bottle keeps to the drawn bottle: on a 144 Hz display it moves by the same
// amount on every frame and stays the same distance from it, while the physics pose repeats.
TEST(DrawnPoses, ABarMovesWithItsDrawnBottleOnEveryFrame) {
  Duel duel(Join(StillBottle("Player"), NoBotShots()));
  Drawn drawn(duel);
  FlySideways(duel, drawn);
  const auto* bar = duel.scene().Find("Player/HealthBarCanvas")->GetComponent<BottleBar>();
  ASSERT_NE(bar, nullptr);
  const float frame = 1.0f / 144.0f;
  drawn.Frame(frame);
  const glm::vec3 apart = drawn.Centre(*bar) - drawn.Position(duel.player());
  glm::vec3 last = drawn.Centre(*bar);
  int stillPhysics = 0;
  float lastPhysics = duel.player().transform().position().x;
  for (int i = 0; i < 24; ++i) {
    drawn.Frame(frame);
    const glm::vec3 at = drawn.Centre(*bar);
    EXPECT_NEAR(at.x - last.x, 3 * frame, 1e-3) << "frame " << i;
    EXPECT_NEAR(at.y, last.y, 1e-3) << "frame " << i;
    EXPECT_LT(glm::length(at - drawn.Position(duel.player()) - apart), 1e-3) << "frame " << i;
    last = at;
    const float physics = duel.player().transform().position().x;
    stillPhysics += physics == lastPhysics;
    lastPhysics = physics;
  }
  EXPECT_GT(stillPhysics, 8);  // the physics pose alone would repeat
}

// A bottle spinning where it stands on a 144 Hz display: its bar keeps the same small distance
// above the drawn glass's top from frame to frame, rather than catching up once a step.
TEST(DrawnPoses, ABarKeepsToTheTopOfItsTurningDrawnBottle) {
  Duel duel({"Player/Bottle:RigidBody.useGravity=false", "Player/Bottle:PlayerController.gravity=0",
             "Bot/Bottle:BotController.burstRange=[0,0]"});
  duel.Start();
  duel.Seconds(1.0f);  // the spin runs
  duel.Place(duel.player(), {-2, 8, 0}, 20);
  Drawn drawn(duel);
  const auto* bar = duel.scene().Find("Player/HealthBarCanvas")->GetComponent<BottleBar>();
  ASSERT_NE(bar, nullptr);
  const float frame = 1.0f / 144.0f;
  const engine::SceneObject* glass = duel.scene().Find("Player/Bottle/Model/Glass");
  ASSERT_NE(glass, nullptr);
  auto above = [&] {
    return drawn.Centre(*bar).y - bar->group->sizeDelta.y * 0.5f - drawn.GlassTop(*glass);
  };
  for (int i = 0; i < 3; ++i)
    drawn.Frame(frame);
  float last = above();
  const glm::vec3 upBefore = duel.player().transform().up();
  for (int i = 0; i < 36; ++i) {
    drawn.Frame(frame);
    const float now = above();
    EXPECT_GT(now, 0.0f) << "frame " << i;
    EXPECT_NEAR(now, last, 0.01f) << "frame " << i;
    last = now;
  }
  ASSERT_LT(glm::dot(upBefore, duel.player().transform().up()), std::cos(glm::radians(20.0f)))
      << "the bottle turns";
}

// Half a step into the next one, a flying, spinning bottle is drawn between the newest physics
// state and the one the next step makes; at a step boundary it is drawn at the physics pose.
TEST(DrawnPoses, HalfAStepLiesBetweenTheNewestStateAndTheNext) {
  Duel duel(NoBotShots());
  duel.Tap();
  duel.Seconds(1.5f);  // the launch's pause of the spin is over
  duel.Place(duel.player(), {-2, 8, 0}, 10, {2, 4, 0});
  Drawn drawn(duel);
  for (int i = 0; i < 3; ++i)
    drawn.Frame(Step());
  const Bottle& player = duel.player();
  EXPECT_EQ(drawn.Position(player), player.transform().position());
  const glm::vec3 before = player.transform().position();
  const glm::vec3 upBefore = player.transform().up();
  drawn.Frame(Step() * 0.5f);
  ASSERT_EQ(player.transform().position(), before) << "half a step runs no step";
  const glm::vec3 half = drawn.Position(player);
  const glm::vec3 upHalf = drawn.Up(player);
  drawn.Frame(Step() * 0.5f);
  const glm::vec3 after = player.transform().position();
  const glm::vec3 upAfter = player.transform().up();
  ASSERT_GT(glm::length(after - before), 0.05f) << "the bottle flies";
  EXPECT_LT(glm::length(half - (before + after) * 0.5f), 0.1f * glm::length(after - before));
  const float turn = std::acos(std::clamp(glm::dot(upBefore, upAfter), -1.0f, 1.0f));
  ASSERT_GT(turn, glm::radians(1.0f)) << "the bottle spins";
  EXPECT_NEAR(std::acos(std::clamp(glm::dot(upBefore, upHalf), -1.0f, 1.0f)), turn * 0.5f,
              turn * 0.1f);
  EXPECT_NEAR(std::acos(std::clamp(glm::dot(upHalf, upAfter), -1.0f, 1.0f)), turn * 0.5f,
              turn * 0.1f);
}

// The step that applies a launch shows its pose on the frame that ran it: at 60 Hz the tap's own
// frame, at 144 Hz the first frame with a step. The drawn bottle is never behind the physics one.
TEST(DrawnPoses, ALaunchShowsOnTheFrameOfItsStep) {
  struct Case {
    float frame;
    int framesToStep;  // frames from the tap's to the first that holds a physics step
  };
  for (const Case c : {Case{1.0f / 60.0f, 1}, Case{1.0f / 144.0f, 3}}) {
    Duel duel(Join(StillBottle("Player"), NoBotShots()));
    duel.Start();
    duel.Frames(1);
    duel.Place(duel.player(), {-2, 4, 0});
    Drawn drawn(duel);
    for (int i = 0; i < 3; ++i)
      drawn.Frame(c.frame);
    const float rest = duel.player().transform().position().y;
    ASSERT_EQ(drawn.Position(duel.player()).y, rest);
    duel.Down();
    int frames = 0;
    while (frames < 6 && duel.player().transform().position().y < rest + 0.1f) {
      drawn.Frame(c.frame);
      ++frames;
    }
    EXPECT_LE(frames, c.framesToStep) << "frame " << c.frame;
    EXPECT_GE(drawn.Position(duel.player()).y, duel.player().transform().position().y - 1e-5f)
        << "frame " << c.frame;
  }
}

// A pose the game sets between steps is drawn where it was put, not carried on.
TEST(DrawnPoses, APlacedBodyIsDrawnWhereItWasPut) {
  Duel duel(Join(StillBottle("Player"), NoBotShots()));
  Drawn drawn(duel);
  FlySideways(duel, drawn);
  drawn.Frame(Step() * 0.25f);
  duel.Place(duel.player(), {2, 6, 0}, 30, {3, 0, 0});
  drawn.Update();
  EXPECT_EQ(drawn.Position(duel.player()), duel.player().transform().position());
}

}  // namespace
}  // namespace duel_test
