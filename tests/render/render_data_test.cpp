/*
 * Checks the numbers behind the picture without opening a window: mesh shapes, the liquid level in
 * a bottle, particle effects and the choice of a scene's main camera. The mesh tests build a shape
 * and measure its vertices and faces, or count points under a surface height. The particle tests
 * wake a scene and, where age matters, step the effect by hand with Simulate, so no clock takes
 * part. The camera test builds a small scene for each case and compares pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/particle_system.h"

namespace {

TEST(MeshBuilder, EveryShapeFitsItsBoxWithOutwardNormalsAndCounterClockwiseFaces) {
  struct Case {
    engine::MeshKind kind;
    glm::vec3 half;  // half extents
  };
  // The round shapes have a radius of 0.5. The capsule, cylinder and bottle run from -1 to 1 in
  // height, so they are 2 tall where the box and sphere are 1.
  const Case cases[] = {
      {engine::MeshKind::Box, {0.5f, 0.5f, 0.5f}},
      {engine::MeshKind::Sphere, {0.5f, 0.5f, 0.5f}},
      {engine::MeshKind::Capsule, {0.5f, 1.0f, 0.5f}},
      {engine::MeshKind::Cylinder, {0.5f, 1.0f, 0.5f}},
      {engine::MeshKind::Bottle, {0.5f, 1.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const engine::MeshData m = engine::MeshBuilder::Build(c.kind);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The bounds start inside out so that the first vertex sets both. The checks after the loop
    // then demand that the shape reaches its box as well as stays in it.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const engine::MeshVertex& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4);
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(hi[a], c.half[a], 1e-4) << a;
      EXPECT_NEAR(lo[a], -c.half[a], 1e-4) << a;
    }
    // Faces wind counter-clockwise seen from outside: their normal agrees with their vertices'
    // and never points in towards the axis (the bottle's neck is not convex, so no more than that).
    int wrong = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const glm::vec3 p0 = m.vertices[m.indices[i]].position;
      const glm::vec3 p1 = m.vertices[m.indices[i + 1]].position;
      const glm::vec3 p2 = m.vertices[m.indices[i + 2]].position;
      // The cross product points to the side from which p0, p1, p2 run counter-clockwise, so
      // swapping two indices would flip its sign.
      const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
      // Triangles with no area have no direction to judge, and would count as wrong since their
      // dot product is not above zero.
      if (glm::length(n) < 1e-9f)
        continue;  // the lathe's poles
      const glm::vec3 centre = (p0 + p1 + p2) / 3.0f;
      const bool agrees = glm::dot(n, m.vertices[m.indices[i]].normal) > 0;
      // Only x and z count, as the axis is vertical. A flat top or bottom has n.x and n.z at 0,
      // which gives 0, and the small negative limit lets it pass.
      const bool outward = n.x * centre.x + n.z * centre.z > -1e-6f;
      wrong += agrees && outward ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The limits are the bottle's own half width and foot, with the top of the liquid held to 0.6,
// well under the bottle's top at 1.
TEST(MeshBuilder, LiquidStaysInsideTheBottle) {
  const engine::MeshData liquid = engine::MeshBuilder::LiquidVolume();
  for (const engine::MeshVertex& v : liquid.vertices) {
    EXPECT_LE(std::hypot(v.position.x, v.position.z), 0.5f);
    EXPECT_GE(v.position.y, -1.0f);
    EXPECT_LE(v.position.y, 0.6f);
  }
}

TEST(MeshBuilder, LiquidSurfaceHoldsTheSameShareOfTheVolumeAtAnyTilt) {
  // In an upright volume of even width, half the liquid reaches half the height.
  const float mid = (engine::MeshBuilder::kLiquidBottom + engine::MeshBuilder::kLiquidTop) / 2;
  const glm::mat4 upright(1.0f);
  EXPECT_NEAR(engine::MeshBuilder::LiquidSurfaceHeight(upright, 0.5f), mid, 0.03f);
  // Lying on its side, half full sits at the axis.
  const glm::mat4 lying = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)) *
                          glm::translate(glm::mat4(1.0f), glm::vec3(0, -mid, 0));
  // The turn lays the bottle's axis along x, so the shift by -mid only slides the liquid sideways.
  // The axis stays at height 0, and the round section has equal halves above and below it.
  EXPECT_NEAR(engine::MeshBuilder::LiquidSurfaceHeight(lying, 0.5f), 0.0f, 0.02f);
  // Tilted, upside down, scaled and moved as in the scene: a fine independent count of the
  // volume under the surface matches the level.
  const glm::mat4 placed = glm::translate(glm::mat4(1.0f), glm::vec3(2, 3, 0)) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(-70.0f), glm::vec3(0, 0, 1)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.84f, 1.05f, 0.84f));
  // The last model is scaled unevenly, tilted, then moved up by 3. The surface height is in the
  // space the matrix leads to, so it has to take in all three steps.
  const glm::mat4 models[] = {
      glm::rotate(glm::mat4(1.0f), glm::radians(40.0f), glm::vec3(0, 0, 1)),
      glm::rotate(glm::mat4(1.0f), glm::radians(135.0f), glm::vec3(0, 0, 1)),
      glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(1, 0, 0)),
      glm::rotate(glm::mat4(1.0f), glm::radians(25.0f), glm::vec3(1, 0, 1)), placed};
  for (const glm::mat4& tilted : models) {
    for (float level : {0.02f, 0.1f, 0.3f, 0.7f, 0.97f}) {
      const float h = engine::MeshBuilder::LiquidSurfaceHeight(tilted, level);
      int below = 0, all = 0;
      // The count samples the centres of a 40 x 40 x 40 grid laid over the liquid's cylinder.
      for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
          for (int k = 0; k < 40; ++k) {
            const float r = engine::MeshBuilder::kLiquidRadius;
            // Adding 0.5 takes the middle of a cell: across, i = 0 gives -0.975 r and i = 39 gives
            // 0.975 r, so the samples lie evenly about the axis.
            const glm::vec3 p(
                -r + 2 * r * (i + 0.5f) / 40,
                engine::MeshBuilder::kLiquidBottom +
                    (engine::MeshBuilder::kLiquidTop - engine::MeshBuilder::kLiquidBottom) *
                        (j + 0.5f) / 40,
                -r + 2 * r * (k + 0.5f) / 40);
            // The corners of the square grid lie outside the round liquid and must not enter
            // either count.
            if (p.x * p.x + p.z * p.z > r * r)
              continue;
            ++all;
            below += (tilted * glm::vec4(p, 1)).y <= h;
          }
        }
      }
      EXPECT_NEAR(static_cast<float>(below) / static_cast<float>(all), level, 0.02f) << level;
    }
  }
  // Empty and full cut below and above all of it; a level that is not a number is empty.
  using engine::MeshBuilder;
  // The share is computed back from the height, and at the ends it has to be exactly 0 or 1, with
  // no tolerance.
  EXPECT_EQ(MeshBuilder::LiquidShareBelow(placed, MeshBuilder::LiquidSurfaceHeight(placed, 0)), 0);
  // A height that came out as NaN would fail here, since NaN equals nothing, not even itself.
  EXPECT_EQ(MeshBuilder::LiquidSurfaceHeight(placed, std::nanf("")),
            MeshBuilder::LiquidSurfaceHeight(placed, 0));
  EXPECT_EQ(MeshBuilder::LiquidShareBelow(placed, MeshBuilder::LiquidSurfaceHeight(placed, 1)), 1);
}

// The scene owns the objects Make creates, so the references it returns hold for the whole test.
class ParticleTest : public ::testing::Test {
 protected:
  engine::ParticleSystem& Make(const glm::vec3& at) {
    engine::SceneObject& o = scene.CreateObject("fx");
    o.transform().SetPosition(at);
    auto& ps = o.AddComponent<engine::ParticleSystem>();
    // Waking the scene must not start the effect; the tests call Play themselves once the fields
    // are set.
    ps.playOnAwake = false;
    return ps;
  }
  engine::Scene scene;
};

TEST_F(ParticleTest, BurstLivesItsLifetimeWithinTheCap) {
  auto& ps = Make({1, 2, 3});
  ps.burstCount = 500;
  ps.maxParticles = 64;
  ps.lifetime = {0.5f, 1.0f};
  scene.Awake();
  ps.Play();
  EXPECT_EQ(ps.particles().size(), 64u);
  // At 0.49 s even the shortest life of 0.5 s is not over, so all 64 remain. The next step brings
  // the age to 1.01 s, past the longest life of 1 s.
  ps.Simulate(0.49f);
  EXPECT_EQ(ps.particles().size(), 64u);
  ps.Simulate(0.52f);
  EXPECT_TRUE(ps.particles().empty());
}

// Whatever a system is asked for, one holds at most kMaxParticles and a scene kMaxSceneParticles
// (a rate of 1e30 a second once overflowed the count; a cap of 1e9 ran out of memory).
TEST_F(ParticleTest, CountsStayWithinTheSystemAndSceneCaps) {
  using P = engine::ParticleSystem;
  std::vector<P*> systems;
  for (int i = 0; i < 8; ++i) {
    P& ps = Make({0, 0, 0});
    ps.burstCount = 1'000'000'000;
    ps.maxParticles = 1'000'000'000;
    ps.rateOverTime = 1e30f;
    // A life of 100 s means none dies in the 0.1 s step, so the counts show the caps alone.
    ps.lifetime = {100, 100};
    systems.push_back(&ps);
  }
  // All eight systems are in one scene and so draw on the same scene cap.
  scene.Awake();
  std::size_t total = 0;
  for (P* ps : systems) {
    ps->Play();
    ps->Simulate(0.1f);
    EXPECT_LE(ps->particles().size(), std::size_t{P::kMaxParticles});
    total += ps->particles().size();
  }
  EXPECT_EQ(total, std::size_t{P::kMaxSceneParticles});
  // What one gives back, another may use.
  systems[0]->Clear();
  // System 7 played last and may hold few particles. Emptying it as well lets the Emit below start
  // from zero and fill it to its own cap from the room system 0 gave back.
  systems[7]->Clear();
  systems[7]->Emit(1'000'000);
  EXPECT_EQ(systems[7]->particles().size(), std::size_t{P::kMaxParticles});
}

TEST_F(ParticleTest, SameSeedSameEffect) {
  auto run = [this](uint64_t seed) {
    // The random state is shared by the whole program, so each run seeds it anew; otherwise a
    // second run would carry on where the first stopped.
    engine::Random::Seed(seed);
    engine::Scene local;
    engine::SceneObject& o = local.CreateObject("fx");
    auto& ps = o.AddComponent<engine::ParticleSystem>();
    local.Awake();
    ps.Simulate(0.1f);
    std::vector<glm::vec3> at;
    for (const auto& p : ps.particles())
      at.push_back(p.position);
    return at;
  };
  EXPECT_EQ(run(7), run(7));
  // This also needs the effect to have made particles, as two empty lists would be equal.
  EXPECT_NE(run(7), run(8));
}

TEST_F(ParticleTest, ConeSpeedGravityAndLifeBlends) {
  auto& ps = Make({0, 0, 0});
  ps.burstCount = 200;
  ps.spread = 10;
  ps.speed = {4, 4};
  ps.gravity = {0, -10, 0};
  ps.startColor = {1, 0, 0, 1};
  ps.endColor = {0, 0, 1, 0};
  ps.lifetime = {2, 2};
  scene.Awake();
  ps.Play();
  for (const auto& p : ps.particles()) {
    EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4);
    // A direction within 10 degrees of straight up keeps at least cos(10) of the speed upward. The
    // extra half degree, a limit of about 3.93, leaves room for rounding.
    EXPECT_GT(p.velocity.y, 4.0f * std::cos(glm::radians(10.5f)));
  }
  ps.Simulate(1.0f);
  // One second into a life of two is halfway, so red and alpha, both going from 1 to 0, stand at
  // 0.5, and the size at half of what it was at birth.
  const auto& p = ps.particles().front();
  EXPECT_LT(p.velocity.y, 4.0f - 9.0f);  // gravity took 10 off the upward speed
  EXPECT_NEAR(ps.ColorAt(p).r, 0.5f, 1e-5);
  EXPECT_NEAR(ps.ColorAt(p).a, 0.5f, 1e-5);
  EXPECT_NEAR(ps.SizeAt(p), p.size * 0.5f, 1e-5);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheirEmitter) {
  auto& ps = Make({0, 0, 0});
  // The particle is born at the origin with no speed, and no step follows the move, so the 5 can
  // only come from the emitter's present position.
  ps.space = engine::ParticleSystem::Space::Local;
  ps.speed = {0, 0};
  scene.Awake();
  ps.Play();
  ps.transform().SetPosition({5, 0, 0});
  EXPECT_NEAR(ps.WorldPosition(ps.particles().front()).x, 5.0f, 1e-5);
}

TEST_F(ParticleTest, LoopingKeepsBurstingAndStopLetsThemRunOut) {
  auto& ps = Make({0, 0, 0});
  ps.looping = true;
  ps.duration = 0.5f;
  ps.burstCount = 10;
  ps.lifetime = {0.3f, 0.3f};
  scene.Awake();
  ps.Play();
  // The first burst dies at 0.3 s and the next is due at 0.5 s, so at 0.4 s there is a gap.
  ps.Simulate(0.4f);
  EXPECT_TRUE(ps.particles().empty());
  ps.Simulate(0.2f);  // past the loop point: a new burst
  EXPECT_EQ(ps.particles().size(), 10u);
  ps.Stop();
  ps.Simulate(0.5f);
  // The clock would now stand at 1.6 s. Had the loop gone on, a burst at 1.5 s would still be
  // alive.
  ps.Simulate(0.5f);
  EXPECT_TRUE(ps.particles().empty());
}

}  // namespace

namespace {

// The main camera is the active one tagged "MainCamera", else the first active one in the
// scene.s order, whatever other scene holds some.
TEST(CameraMain, TaggedElseFirstActiveOfItsOwnScene) {
  struct Cam {
    bool tagged, active;
  };
  struct Case {
    const char* name;
    std::vector<Cam> cams;
    int expected;  // index into cams, -1 for none
  };
  // The tag beats the order, the order settles ties, and a camera that is switched off does not
  // count even when tagged.
  const Case cases[] = {
      {"none", {}, -1},
      {"one untagged", {{false, true}}, 0},
      {"tagged after untagged", {{false, true}, {true, true}}, 1},
      {"two untagged", {{false, true}, {false, true}}, 0},
      {"two tagged", {{true, true}, {true, true}}, 0},
      {"tagged but off", {{false, true}, {true, false}}, 0},
      {"all off", {{true, false}, {false, false}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This tagged, active camera is made first, so a search that looked beyond the given scene
    // could return it and fail the case.
    engine::Scene other;
    other.CreateObject("elsewhere").AddComponent<engine::Camera>();
    other.Find("elsewhere")->SetTag("MainCamera");
    engine::Scene scene;
    std::vector<engine::Camera*> made;
    for (const Cam& cam : c.cams) {
      engine::SceneObject& o = scene.CreateObject("cam" + std::to_string(made.size()));
      if (cam.tagged)
        o.SetTag("MainCamera");
      made.push_back(&o.AddComponent<engine::Camera>());
      o.SetActive(cam.active);
    }
    EXPECT_EQ(engine::Camera::Main(scene), c.expected < 0 ? nullptr : made[c.expected]);
  }
}

}  // namespace
