/*
 * Checks ParticleInit, which puts short-lived copies of effect templates under a canvas and shows
 * or hides a panel, and Coin, which reacts to a tagged visitor entering its trigger. Each test
 * loads one of two small JSON scenes into a fresh fixture, calls the component directly or lets
 * frames of 1/60 s run, and reads the outcome from the scene tree by object path, so names in the
 * JSON and in the tests must agree.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/sphere_collider.h"
#include "presentation/coin.h"
#include "presentation/particle_init.h"
#include "presentation/presentation_test_support.h"

namespace {

// A canvas, two pose sources with the same local pose under differently placed parents, one
// template per preset and a panel.
const char* kPresetScene = R"({"objects": [
  {"name": "Canvas", "position": [100, 50, 0], "components": [{"type": "Canvas"}]},
  {"name": "Far", "position": [-40, 7, 3], "rotation": [0, 0, 45],
   "children": [{"name": "Spot", "position": [10, 20, 0], "rotation": [0, 0, 30]}]},
  {"name": "Near", "children": [{"name": "Spot", "position": [10, 20, 0], "rotation": [0, 0, 30]}]},
  {"name": "Panel", "active": false},
  {"name": "Presets", "components": [{"type": "ParticleInit",
    "smoke": "@#Smoke", "target": "@Far/Spot", "FireWorkTarget": "@Near/Spot",
    "WinEffectTarget": "@Near/Spot", "canvas": "@Canvas:Canvas", "FireWork": "@#Firework",
    "Winnefect1": "@#Win", "Winnefect2": "@#Win", "Winnefect3": "@#Win", "Panel": "@Panel"}]}
], "templates": [
  {"name": "Smoke", "scale": [2, 2, 2]}, {"name": "Firework"}, {"name": "Win"}
]})";

// Counts the living copies directly under the canvas. A copy carries its template's name, and one
// already marked as destroyed is skipped in case it still hangs in the tree.
int CountChildren(presentation_test::SceneFixture& f, const std::string& name) {
  int n = 0;
  for (const engine::Transform* c : f.Find("Canvas").transform().children())
    n += c->object().name() == name && !c->object().IsDestroyed();
  return n;
}

TEST(ParticleInit, EachCopyLivesItsOwnLifetime) {
  presentation_test::SceneFixture f(kPresetScene);
  auto& presets = f.Get<ParticleInit>("Presets");
  presets.Fire();
  f.Frames(15);  // 0.25 s
  presets.Fire();
  EXPECT_EQ(CountChildren(f, "Smoke"), 2);
  // The first copy is now 31 frames old, about 0.517 s, but the second only 16 frames, about 0.267
  // s, so one remains. After 15 more frames the second is 31 frames old too.
  f.Frames(16);  // just past 0.5 s after the first call
  EXPECT_EQ(CountChildren(f, "Smoke"), 1);
  f.Frames(15);
  EXPECT_EQ(CountChildren(f, "Smoke"), 0);
}

// Far is moved and turned by 45 degrees, so its Spot lies near (-47.1, 28.2, 3) in the world,
// while Near's lies at (10, 20, 0). Equal local values in the copies therefore show that the
// source's parent plays no part.
TEST(ParticleInit, CopiesTakeThePoseSourcesLocalPoseInTheCanvasAndKeepTheirScale) {
  presentation_test::SceneFixture f(kPresetScene);
  auto& presets = f.Get<ParticleInit>("Presets");
  presets.Fire();       // pose from Far/Spot
  presets.FireWorks();  // pose from Near/Spot: same local values, other parent
  const engine::Transform& smoke = f.Find("Canvas/Smoke").transform();
  const engine::Transform& firework = f.Find("Canvas/Firework").transform();
  EXPECT_EQ(smoke.localPosition(), glm::vec3(10, 20, 0));
  EXPECT_EQ(firework.localPosition(), smoke.localPosition());
  EXPECT_EQ(firework.localRotation(), smoke.localRotation());
  EXPECT_EQ(smoke.localScale(), glm::vec3(2));
}

// The last call decides, whatever came before it. The panel starts hidden, so hiding is tested
// after a win preset has switched it on; otherwise a preset that did nothing would pass.
TEST(ParticleInit, WinPresetsShowThePanelAndTheOthersHideIt) {
  struct Case {
    const char* name;
    void (ParticleInit::*first)();
    void (ParticleInit::*second)();
    bool panelOn;
  };
  const Case cases[] = {
      {"Win2 then FireWorks", &ParticleInit::Win2, &ParticleInit::FireWorks, false},
      {"FireWorks then Win2", &ParticleInit::FireWorks, &ParticleInit::Win2, true},
      {"Win1 then Fire", &ParticleInit::Win1, &ParticleInit::Fire, false},
      {"Fire then Win3", &ParticleInit::Fire, &ParticleInit::Win3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presentation_test::SceneFixture f(kPresetScene);
    auto& presets = f.Get<ParticleInit>("Presets");
    (presets.*c.first)();
    (presets.*c.second)();
    EXPECT_EQ(f.Find("Panel").activeSelf(), c.panelOn);
  }
}

const char* kCoinScene = R"({"objects": [
  {"name": "Coin", "components": [
     {"type": "SphereCollider", "isTrigger": true},
     {"type": "Coin", "coinParticle": "@Coin/Sparkle", "coll": "@Coin:SphereCollider", "meshh": "@Coin/Body"}],
   "children": [{"name": "Body"}, {"name": "Sparkle", "active": false}]},
  {"name": "Visitor", "position": [0, 3, 0], "components": [
     {"type": "RigidBody"}, {"type": "SphereCollider"}]}
]})";

TEST(Coin, OnlyTheExactPlayerTagCollects) {
  for (const char* tag : {"Player", "player", "PLAYER", "Untagged", ""}) {
    SCOPED_TRACE(tag);
    presentation_test::SceneFixture f(kCoinScene);
    f.Find("Visitor").SetTag(tag);
    // The handler is called without a physics step, so the tag is all that differs between the
    // cases.
    f.Get<Coin>("Coin").OnTriggerEnter(f.Get<engine::SphereCollider>("Visitor"));
    // The std::string is needed because == on two const char pointers compares addresses, not
    // text.
    const bool collected = std::string(tag) == "Player";
    EXPECT_EQ(f.Find("Coin/Sparkle").activeSelf(), collected);
    EXPECT_EQ(f.Find("Coin/Body").activeSelf(), !collected);
    EXPECT_EQ(f.Get<engine::SphereCollider>("Coin").enabled(), !collected);
  }
}

TEST(Coin, APlayerFallingThroughCollectsItOnceThroughThePhysics) {
  presentation_test::SceneFixture f(kCoinScene);
  f.Find("Visitor").SetTag("Player");
  f.Frames(90);  // 1.5 s: the ball falls through the trigger
  EXPECT_TRUE(f.Find("Coin/Sparkle").activeSelf());
  EXPECT_FALSE(f.Find("Coin/Body").activeSelf());
  EXPECT_FALSE(f.Get<engine::SphereCollider>("Coin").enabled());
  // Collected for good: a second touch changes nothing.
  f.Find("Coin/Body").SetActive(true);
  // The body was switched back on by hand as a probe: a second collection would hide it again, so
  // it must still be active after this fall.
  f.Find("Visitor").transform().SetPosition({0, 3, 0});
  f.Frames(90);
  EXPECT_TRUE(f.Find("Coin/Body").activeSelf());
}

}  // namespace
