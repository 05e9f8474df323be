#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/platform/screen.h"
#include "engine/render/liquid_display.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "presentation/damage_flash.h"
#include "presentation/hit_ripple.h"
#include "presentation/presentation_test_support.h"
#include "presentation/ripple_generator.h"
#include "presentation/shatter_burst.h"

namespace {

const char* kFlashScene = R"({"objects": [
  {"name": "Glass", "components": [{"type": "Material", "shading": "Glass"}]},
  {"name": "Bar", "components": [{"type": "Canvas", "renderMode": "WorldSpace"},
    {"type": "RectTransform"}, {"type": "HealthBar", "fillImage": "@Bar/Fill:Image"}],
   "children": [{"name": "Fill", "components": [{"type": "RectTransform"},
    {"type": "Image", "fillAmount": 1}]}]},
  {"name": "Bottle", "components": [
    {"type": "DamageFlash", "healthBar": "@Bar:HealthBar", "glass": "@Bottle/Glass:MeshRenderer",
     "liquid": "@Bottle/Liquid:LiquidDisplay"}],
   "children": [
    {"name": "Glass", "components": [{"type": "MeshRenderer", "mesh": "Bottle", "material": "@Glass:Material"}]},
    {"name": "Liquid", "components": [{"type": "LiquidDisplay"}]}]}
]})";

TEST(DamageFlash, FlashesGlassAndLiquidWhiteOnEachDropAndFadesWithinItsDuration) {
  presentation_test::SceneFixture f(kFlashScene);
  auto& bar = f.Get<HealthBar>("Bar");
  auto& flash = f.Get<DamageFlash>("Bottle");
  auto& glass = f.Get<engine::MeshRenderer>("Bottle/Glass");
  auto& liquid = f.Get<engine::LiquidDisplay>("Bottle/Liquid");
  f.Frames(3);
  EXPECT_EQ(glass.flash, 0.0f) << "no flash before any damage";

  bar.SetHealthAmount(0.7f);
  f.Frames(1);
  EXPECT_FLOAT_EQ(glass.flash, flash.strength);
  EXPECT_FLOAT_EQ(liquid.flash, flash.strength);
  f.Frames(4);
  EXPECT_GT(glass.flash, 0.0f);
  EXPECT_LT(glass.flash, flash.strength);
  f.Frames(5);  // 10 frames: past 0.15 s
  EXPECT_EQ(glass.flash, 0.0f);
  EXPECT_EQ(liquid.flash, 0.0f);

  // Health that holds or rises (a damage of 0, a bar refilled) does not flash.
  bar.SetHealthAmount(0.7f);
  f.Frames(1);
  bar.SetHealthAmount(0.9f);
  f.Frames(1);
  EXPECT_EQ(glass.flash, 0.0f);
  // A second drop starts the flash again at full.
  bar.SetHealthAmount(0.2f);
  f.Frames(1);
  EXPECT_FLOAT_EQ(glass.flash, flash.strength);
}

TEST(LiquidDisplay, SloshLeansAgainstAPushWithinItsLimitAndSettlesAtRest) {
  engine::Scene scene;
  auto& liquid = scene.CreateObject("liquid").AddComponent<engine::LiquidDisplay>();
  const float dt = 1.0f / 60.0f;
  glm::vec3 at(0.0f), velocity(0.0f);
  for (int i = 0; i < 30; ++i)
    liquid.Slosh(at, dt);
  EXPECT_EQ(liquid.surfaceSlope(), 0.0f) << "still";
  // Pushed steadily to the right, the liquid piles up on the left: the surface falls to +x.
  float steepest = 0;
  for (int i = 0; i < 30; ++i) {
    velocity.x += 8 * dt;
    at += velocity * dt;
    liquid.Slosh(at, dt);
    steepest = std::min(steepest, liquid.surfaceSlope());
    ASSERT_LE(std::fabs(liquid.surfaceSlope()), liquid.maxSlope);
  }
  EXPECT_LT(steepest, -0.05f);
  // Gliding on at a steady speed it rocks back to level.
  for (int i = 0; i < 240; ++i) {
    at += velocity * dt;
    liquid.Slosh(at, dt);
  }
  EXPECT_NEAR(liquid.surfaceSlope(), 0.0f, 0.01f);
  // A jump across the world in one frame, or a slow frame, stays within the limit and finite.
  liquid.Slosh(at + glm::vec3(1e30f, 0, 0), dt);
  liquid.Slosh(at, 0.1f);
  EXPECT_TRUE(std::isfinite(liquid.surfaceSlope()));
  EXPECT_LE(std::fabs(liquid.surfaceSlope()), liquid.maxSlope);
}

// A shattered bottle of two loose pieces and one still held, with a splash.
const char* kBurstScene = R"({"objects": [
  {"name": "Broken", "position": [0, 5, 0], "components": [{"type": "ShatterBurst"},
    {"type": "ParticleSystem", "playOnAwake": false, "burstCount": 12, "lifetime": [1, 1]}],
   "children": [
    {"name": "Left", "position": [-0.2, 0, 0], "components": [{"type": "RigidBody", "mass": 0.1, "useGravity": false, "isKinematic": true},
      {"type": "BoxCollider", "size": [0.1, 0.1, 0.1]}]},
    {"name": "Right", "position": [0.2, 0.3, 0], "components": [{"type": "RigidBody", "mass": 0.1, "useGravity": false, "isKinematic": true},
      {"type": "BoxCollider", "size": [0.1, 0.1, 0.1]}]},
    {"name": "Held", "position": [0, -0.4, 0], "components": [{"type": "RigidBody", "mass": 0.1, "useGravity": false, "isKinematic": true},
      {"type": "BoxCollider", "size": [0.1, 0.1, 0.1]}]}]}
]})";

TEST(ShatterBurst, ThrowsTheLoosePiecesOutwardOnceAndPlaysTheSplashWhenShown) {
  presentation_test::SceneFixture f(kBurstScene);
  engine::SceneObject& broken = f.Find("Broken");
  auto& splash = f.Get<engine::ParticleSystem>("Broken");
  // Hidden before the first frame, as the bottle does at start: nothing plays or moves.
  broken.SetActive(false);
  f.Frames(2);
  broken.SetActive(true);
  EXPECT_TRUE(splash.particles().empty());
  // The break: the pieces set loose with the bottle's velocity, one left held.
  auto& left = f.Get<engine::RigidBody>("Broken/Left");
  auto& right = f.Get<engine::RigidBody>("Broken/Right");
  for (engine::RigidBody* piece : {&left, &right}) {
    piece->isKinematic = false;
    piece->SetVelocity({1, 0, 0});
  }
  f.Frames(1);
  EXPECT_EQ(splash.particles().size(), 12u);
  f.Frames(1);
  EXPECT_LT(left.velocity().x, 0.0f) << "away from the centre, against the shared velocity";
  EXPECT_GT(right.velocity().x, 1.5f);
  EXPECT_GT(left.velocity().y, 1.0f) << "with some lift";
  EXPECT_GT(glm::length(left.angularVelocity()), 0.5f) << "tumbling";
  EXPECT_EQ(f.Get<engine::RigidBody>("Broken/Held").velocity(), glm::vec3(0.0f));
  // Once only: later steps leave the pieces to the physics.
  const glm::vec3 v = right.velocity();
  f.Frames(1);
  EXPECT_NEAR(glm::length(right.velocity() - v), 0.0f, 0.2f);
}

const char* kHitScene = R"({"objects": [
  {"name": "Ripple", "components": [{"type": "Material", "shading": "Ripple"}]},
  {"name": "Camera", "tag": "MainCamera", "position": [0, 9, -19.5],
   "components": [{"type": "Camera", "fieldOfView": 60},
    {"type": "RippleGenerator", "RippleMaterial": "@Ripple:Material", "ripplePosition": [0.5, 0.4]}]}
], "templates": [
  {"name": "Spark", "components": [{"type": "HitRipple", "ripple": "@Camera:RippleGenerator"}]}
]})";

TEST(HitRipple, StartsTheRippleWhereItsObjectShowsOnTheScreen) {
  engine::Screen::SetSize(540, 960);
  presentation_test::SceneFixture f(kHitScene);
  auto& ripple = f.Get<RippleGenerator>("Camera");
  auto& material = f.Get<engine::Material>("Ripple");
  const engine::SceneObject* spark = f.scene().Find("#Spark");
  ASSERT_NE(spark, nullptr);
  struct Case {
    glm::vec3 at;
    glm::vec2 screen;
  };
  // The camera's centre, and a point a quarter screen height up and to the left of it.
  const float quarter = 19.5f * std::tan(glm::radians(30.0f)) * 0.5f;
  const Case cases[] = {{{0, 9, 0}, {0.5f, 0.5f}},
                        {{-quarter * 540 / 960, 9 + quarter, 0}, {0.25f, 0.75f}}};
  for (const Case& c : cases) {
    f.scene().Instantiate(*spark, c.at, glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(ripple.ripplePosition.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(ripple.ripplePosition.y, c.screen.y, 1e-3f);
    EXPECT_EQ(material.GetFloat("_Amount"), ripple.MaxAmount) << "triggered";
    EXPECT_NEAR(material.GetFloat("_CenterX"), c.screen.x, 1e-3f);
    f.Frames(1);
  }
  engine::Screen::SetSize(1080, 1920);
}

}  // namespace
