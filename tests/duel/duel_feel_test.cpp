// How the duel moves and looks as a player sees it: the spin keeps its rate on the floor, quick
// presses that reach the same physics step launch once, the drawn bottle is the physical one, and
// what a death and a hit leave behind goes away.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "app/duel_state.h"
#include "app/pointer_tracker.h"
#include "duel_support.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"

namespace duel_test {
namespace {

// Turn of the bottle's up axis about z since `from`, degrees in (-180, 180].
float TurnSince(const Bottle& bottle, glm::vec3 from) {
  const glm::vec3 up = bottle.rigidbody->rotation() * glm::vec3(0, 1, 0);
  return glm::degrees(std::atan2(from.x * up.y - from.y * up.x, glm::dot(from, up)));
}

glm::vec3 UpOf(const Bottle& bottle) {
  return bottle.rigidbody->rotation() * glm::vec3(0, 1, 0);
}

// A bottle dropped onto the floor on its side, or standing, keeps turning at 120 degrees a
// second once the game runs, and turns in place rather than crawling off.
TEST(FloorSpin, ABottleOnTheFloorTurnsAtTheSpinRateWithoutCrawling) {
  for (float tilt : {90.0f, 0.0f, -135.0f}) {
    SCOPED_TRACE(tilt);
    std::vector<std::string> o = NoBotShots();
    o.push_back("Player/Bottle:PlayerController.rotateSpeed=120");
    Duel duel(o);
    duel.Start();
    duel.Place(duel.player(), {-3, 1.5f, 0}, tilt);
    duel.Seconds(1.0f);  // settled on the floor, the cooldown long over
    for (int second = 0; second < 3; ++second) {
      const glm::vec3 from = UpOf(duel.player());
      const float x = duel.body(duel.player()).position().x;
      duel.Seconds(0.25f);
      EXPECT_NEAR(TurnSince(duel.player(), from), 30.0f, 1.0f) << "second " << second;
      EXPECT_NEAR(duel.body(duel.player()).position().x, x, 0.3f);
      EXPECT_LT(duel.body(duel.player()).position().y, 2.0f) << "it hops off the floor";
      duel.Seconds(0.75f);
    }
  }
}

// Presses that reach one physics step together (down, up, down within a frame) launch twice
// by count but move the bottle as one launch: the vertical speed is the launch's alone.
TEST(PlayerTaps, TwoPressesBeforeOneStepGiveOneLaunchsSpeed) {
  std::vector<std::string> o = NoBotShots();
  o.push_back("Player/Bottle:PlayerController.shootForce=18");
  Duel duel(o);
  duel.Start();
  duel.Frames(1);
  duel.Place(duel.player(), {-2, 8, 0});
  const int before = duel.player().Launches();
  duel.Down();
  duel.Up();
  duel.Down();
  duel.Frames(1);
  EXPECT_EQ(duel.player().Launches(), before + 2);
  const float vy = duel.body(duel.player()).velocity().y;
  EXPECT_LT(vy, 18.0f);
  EXPECT_GT(vy, 17.0f);  // one step of both pulls at most
}

struct Bounds {
  glm::vec3 min{1e9f}, max{-1e9f};
};

Bounds MeshBounds(const engine::MeshData& mesh, const engine::SceneObject& at) {
  Bounds b;
  const glm::mat4 world = at.transform().WorldMatrix();
  for (const engine::MeshVertex& v : mesh.vertices) {
    const glm::vec3 p(world * glm::vec4(v.position, 1));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

// A standing bottle as drawn: the glass spans the zones' height and rests on the floor's top, and
// the liquid sits on the glass bottom, inside the glass.
TEST(BottleLook, TheDrawnBottleIsTheOneThatCollides) {
  Duel duel(NoBotShots());
  duel.Seconds(1.5f);  // settled upright on the floor
  for (const char* name : {"Player", "Bot"}) {
    SCOPED_TRACE(name);
    const std::string root = std::string(name) + "/Bottle/Model/";
    const engine::SceneObject* glass = duel.scene().Find(root + "Glass");
    const engine::SceneObject* liquid = duel.scene().Find(root + "Liquid");
    const engine::SceneObject* head = duel.scene().Find(root + "Head");
    ASSERT_TRUE(glass && liquid && head);
    const Bounds g = MeshBounds(engine::MeshBuilder::Build(engine::MeshKind::Bottle), *glass);
    const Bounds l = MeshBounds(engine::MeshBuilder::LiquidVolume(), *liquid);
    const auto& headBox = *head->GetComponent<engine::BoxCollider>();
    const float headTop = head->transform().position().y + headBox.size.y * 0.5f;
    EXPECT_NEAR(g.min.y, 0.0f, 0.03f) << "the glass bottom meets the floor's top";
    EXPECT_NEAR(g.max.y, headTop, 0.03f) << "the glass is as tall as the zones";
    EXPECT_GE(l.min.y, g.min.y);
    EXPECT_LT(l.min.y, g.min.y + 0.06f) << "the liquid sits on the glass bottom";
    EXPECT_LT(l.max.y, g.max.y);
    EXPECT_LT(l.max.x - l.min.x, g.max.x - g.min.x);
  }
}

// After a death the hidden body takes part in nothing: the pieces let go where it was fall
// through its place, and a hit's spark copies are gone once their sparks have faded.
TEST(DeathAndHits, TheHiddenBodyTouchesNothingAndSparksClearAway) {
  Duel duel(NoBotShots());
  duel.Start();
  duel.Frames(2);
  PlayerController& player = duel.player();
  const engine::RigidBody& body = duel.body(player);
  auto* world = duel.scene().FindSystem<engine::PhysicsWorld>();
  ASSERT_NE(world, nullptr);
  player.ApplyDamage(player.maxHitPoints);  // shattered where it stands
  duel.Frames(1);
  EXPECT_FALSE(duel.scene().Find("Player/Bottle/Model/Body")->activeInHierarchy());
  duel.Seconds(0.5f);
  EXPECT_EQ(world->DeepestPenetration(body), 0.0f);

  const auto sparks = [&duel] {
    int n = 0;
    duel.scene().ForEachObject([&n](engine::SceneObject& o) { n += o.name() == "HitSpark"; });
    return n;
  };
  const int kept = sparks();  // the player's copies kept asleep for its hits
  for (int i = 0; i < 3; ++i)
    duel.scene().Instantiate(*duel.scene().Find("#HitSpark"), glm::vec3(0, 5, 0),
                             glm::quat(1, 0, 0, 0));
  duel.Frames(1);
  EXPECT_EQ(sparks(), kept + 3);
  duel.Seconds(1.0f);
  EXPECT_EQ(sparks(), kept);
}

// A bottle that breaks in flight towards the lower-left corner: its hidden body, with no
// collider left to stop it, stays where the bottle broke instead of flying on out through the
// floor and the wall, and the pieces that fly on into the corner stay inside.
TEST(DeathAndHits, ABottleBrokenInFlightStaysInTheArena) {
  Duel duel(NoBotShots());
  duel.Start();
  PlayerController& player = duel.player();
  duel.Place(player, {-4.2f, 3.0f, 0}, 30.0f, {-6, -8, 0});
  duel.Frames(1);
  const glm::vec3 broke = duel.body(player).position();
  player.ApplyDamage(player.maxHitPoints);
  const app::DuelSnapshot arena = app::SnapshotDuel(duel.scene());
  ASSERT_LT(arena.arenaMin.x, arena.arenaMax.x);
  const auto inside = [&arena](glm::vec3 p) {
    return p.x > arena.arenaMin.x && p.x < arena.arenaMax.x && p.y > arena.arenaMin.y &&
           p.y < arena.arenaMax.y;
  };
  const engine::SceneObject* broken = duel.scene().Find("Player/Broken");
  ASSERT_NE(broken, nullptr);
  for (int frame = 0; frame < 90; ++frame) {
    duel.Frames(1);
    // Where the game's state (and the trace) says the player's bottle is.
    const glm::vec3 at = app::SnapshotDuel(duel.scene()).player.pos;
    ASSERT_LT(glm::distance(at, broke), 0.01f) << "frame " << frame;
    for (const engine::Transform* piece : broken->transform().children())
      ASSERT_TRUE(inside(piece->position())) << piece->object().name() << ", frame " << frame;
  }
}

// Once the duel is over everything comes to rest and sleeps, and nothing wakes it while the
// finish shows: the winner eased upright from lying on its side, the loser's pieces on the floor.
TEST(DeathAndHits, AfterTheFinishTheWinnerAndThePiecesSleep) {
  Duel duel(NoBotShots());
  duel.Start();
  duel.Place(duel.player(), {-2, 1.5f, 0}, 90.0f);
  duel.Seconds(0.5f);
  BotController& bot = duel.bot();
  bot.ApplyDamage(bot.maxHitPoints);
  ASSERT_TRUE(Bottle::HasGameFinished());
  std::vector<const engine::RigidBody*> bodies = {&duel.body(duel.player())};
  for (const engine::Transform* piece : duel.scene().Find("Bot/Broken")->transform().children()) {
    if (const auto* body = piece->object().GetComponent<engine::RigidBody>())
      bodies.push_back(body);
  }
  ASSERT_GT(bodies.size(), 2u);
  duel.Seconds(8.0f);
  for (int check = 0; check < 2; ++check) {
    for (const engine::RigidBody* body : bodies)
      EXPECT_TRUE(body->IsSleeping()) << body->object().name() << ", check " << check;
    duel.Seconds(2.0f);
  }
  EXPECT_GT(UpOf(duel.player()).y, 0.999f) << "the winner stands upright";
}

// The camera's states on the real scene: the break shake rocks the roll by a few degrees at most,
// never round the circle, and the launch kick narrows whatever field of view the camera has and
// gives it back.
TEST(CameraStates, TheBreakShakeRocksAndTheTapKickIsRelative) {
  Duel duel;
  engine::SceneObject* shake = duel.scene().Find("CameraRig/CameraShake");
  engine::SceneObject* main = duel.scene().Find("CameraRig/CameraShake/Main Camera");
  ASSERT_TRUE(shake && main);
  shake->GetComponent<engine::Animator>()->Play("csm");
  for (int i = 0; i < 45; ++i) {
    duel.Frames(1);
    float roll = shake->transform().localEulerAngles().z;
    roll = roll > 180 ? roll - 360 : roll;
    ASSERT_LE(std::abs(roll), 10.0f) << "frame " << i;
  }
  auto& camera = *main->GetComponent<engine::Camera>();
  auto& kick = *main->GetComponent<engine::Animator>();
  // The deepest key of the scene's kick, an offset from the camera's own field of view.
  float deepest = 0;
  for (const engine::AnimatorState& state : kick.states) {
    if (state.name != "cftap")
      continue;
    ASSERT_EQ(state.tracks.size(), 1u);
    ASSERT_TRUE(state.tracks[0].relative);
    for (const glm::vec2& key : state.tracks[0].keys)
      deepest = std::min(deepest, key.y);
  }
  ASSERT_LT(deepest, 0.0f) << "the scene's kick does not narrow the view";
  camera.fieldOfView = 50;
  kick.Play("cftap");
  float narrowest = 50;
  for (int i = 0; i < 20; ++i) {
    duel.Frames(1);
    narrowest = std::min(narrowest, camera.fieldOfView);
  }
  // Frames at 60 a second pass near the deepest key, not necessarily on it.
  EXPECT_NEAR(narrowest, 50 + deepest, -0.12f * deepest);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 50.0f);
}

// A finger whose release never comes (dropped by the system, or the window lost focus while it
// was down) is released by the window's pointer tracking, so the next press launches again.
TEST(WindowPointers, AVanishedFingerOrLostFocusDoesNotBlockTheNextPress) {
  Duel duel(NoBotShots());
  app::PointerTracker pointers(
      [](const engine::PointerEvent& e) { engine::Input::QueuePointer(e); });
  const glm::vec2 at(540, 800);
  pointers.FingerDown(1, 10, at);  // starts the duel and launches
  duel.Frames(2);
  const int launches = duel.player().Launches();
  ASSERT_GT(launches, 0);

  pointers.ReleaseVanished([](int64_t, int64_t) { return false; });
  pointers.FingerDown(1, 11, at);
  duel.Frames(2);
  EXPECT_EQ(duel.player().Launches(), launches + 1) << "after a vanished finger";

  pointers.ReleaseAll();  // focus lost with the finger down
  pointers.FingerDown(1, 12, at);
  duel.Frames(2);
  EXPECT_EQ(duel.player().Launches(), launches + 2) << "after focus loss";

  pointers.FingerUp(1, 12, at);
  pointers.MouseDown(at);
  pointers.MouseDown(at);  // its release went missing
  duel.Frames(2);
  EXPECT_EQ(duel.player().Launches(), launches + 4);
}

}  // namespace
}  // namespace duel_test
