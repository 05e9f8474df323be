#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "physics_fixture.h"

using namespace engine;
using physics_test::World;

// A non-finite velocity handed to the world (by the game or by an overflowing force) never
// reaches the next step: the body goes back to its last finite pose, at rest, with one warning,
// and the bodies around it go on as before.
TEST(FiniteGuard, NonFiniteBodyIsPutBackOnceAndNeverPoisonsTheWorld) {
  const float kInf = std::numeric_limits<float>::infinity();
  const glm::vec3 kicks[] = {{std::nanf(""), 0, 0}, {0, kInf, 0}, {3e38f, 3e38f, 0}};
  for (const glm::vec3& kick : kicks) {
    SCOPED_TRACE(kick.x);
    World w;
    w.Wall("floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& bad = w.Object("bad", {0, 2, 0});
    w.Sphere(bad, 0.5f);
    RigidBody& badBody = w.Body(bad);
    SceneObject& good = w.Object("good", {3, 2, 0});
    w.Sphere(good, 0.5f);
    w.Body(good);
    w.Step(10);
    const glm::vec3 before = bad.transform().position();

    LogCapture log;
    for (int i = 0; i < 5; ++i) {
      badBody.AddForce(kick, ForceMode::VelocityChange);
      w.Step();
      // 3e38 is finite, but lost for Bullet (its bounds overflow); what comes out is finite.
      const glm::vec3 p = bad.transform().position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      const glm::vec3 v = badBody.velocity();
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    EXPECT_EQ(log.Count("physics: bad moved to a position or speed that is not a finite number"),
              1);
    EXPECT_NEAR(bad.transform().position().y, before.y, 0.05f);
    w.Step(100);
    EXPECT_NEAR(good.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(bad.transform().position().y, 0.5f, 0.5f) << "the put-back body falls as usual";
  }
}
