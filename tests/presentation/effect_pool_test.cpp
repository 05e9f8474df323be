#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/render/effect_pool.h"
#include "engine/render/particle_system.h"
#include "presentation/presentation_test_support.h"

namespace {

// A one-off effect as the hit spark is: a root system that removes its copy when done, and a
// child system that lives shorter.
const char* kPoolScene = R"({"objects": [{"name": "Stage"}], "templates": [
  {"name": "Spark", "components": [{"type": "ParticleSystem", "burstCount": 6,
    "lifetime": [0.1, 0.3], "speed": [1, 4], "radius": 0.2, "destroyWhenDone": true}],
   "children": [{"name": "Glow", "components": [{"type": "ParticleSystem", "burstCount": 2,
    "lifetime": [0.05, 0.05]}]}]}
]})";

constexpr int kKept = 2;

struct Fixture {
  presentation_test::SceneFixture f{kPoolScene};
  engine::EffectPool pool;
  Fixture() { pool.Fill(f.scene(), f.Find("#Spark"), kKept); }
  // A frame of the scene, then the pool's turn, as its owner takes it after the effects' frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      f.Frames(1);
      pool.Reclaim();
    }
  }
  int Sparks() {
    int n = 0;
    f.scene().ForEachObject([&n](engine::SceneObject& o) { n += o.name() == "Spark"; });
    return n;
  }
  // The root systems showing now, in the scene's (drawing) order.
  std::vector<const engine::ParticleSystem*> Showing() {
    std::vector<const engine::ParticleSystem*> out;
    for (engine::Component* c : f.scene().AllComponents()) {
      auto* ps = dynamic_cast<engine::ParticleSystem*>(c);
      if (ps && ps->isActiveAndEnabled() && ps->object().name() == "Spark")
        out.push_back(ps);
    }
    return out;
  }
};

// Everything a system shows of its particles, and the next draw of the game's generator.
struct Played {
  std::vector<engine::ParticleSystem::Particle> root, child;
  uint32_t nextDraw = 0;
};

Played Record(const engine::SceneObject& copy) {
  Played p;
  p.root = copy.GetComponent<engine::ParticleSystem>()->particles();
  p.child = copy.transform()
                .children()
                .front()
                ->object()
                .GetComponent<engine::ParticleSystem>()
                ->particles();
  p.nextDraw = engine::Random::Next();
  return p;
}

void ExpectSame(const Played& kept, const Played& fresh, const char* what) {
  ASSERT_EQ(kept.root.size(), fresh.root.size()) << what;
  ASSERT_EQ(kept.child.size(), fresh.child.size()) << what;
  ASSERT_FALSE(kept.root.empty()) << what;
  const auto same = [](const engine::ParticleSystem::Particle& a,
                       const engine::ParticleSystem::Particle& b) {
    return a.position == b.position && a.velocity == b.velocity && a.lifetime == b.lifetime &&
           a.size == b.size && a.spin == b.spin && a.age == b.age;
  };
  for (std::size_t i = 0; i < kept.root.size(); ++i)
    EXPECT_TRUE(same(kept.root[i], fresh.root[i])) << what << ": particle " << i;
  for (std::size_t i = 0; i < kept.child.size(); ++i)
    EXPECT_TRUE(same(kept.child[i], fresh.child[i])) << what << ": glow particle " << i;
  EXPECT_EQ(kept.nextDraw, fresh.nextDraw) << what << ": the game's generator moved differently";
}

const engine::SceneObject* NewestSpark(Fixture& t) {
  const auto showing = t.Showing();
  return showing.empty() ? nullptr : &showing.back()->object();
}

// A kept copy shows what a fresh copy of the template shows, on its first use and when used
// again, and takes the same draws from the game's generator; asleep, it shows nothing.
TEST(EffectPool, AKeptCopyPlaysExactlyWhatAFreshCopyPlays) {
  Fixture t;
  EXPECT_EQ(t.pool.size(), static_cast<std::size_t>(kKept));
  EXPECT_EQ(t.Sparks(), kKept);
  t.Frames(2);
  EXPECT_TRUE(t.Showing().empty()) << "asleep until played";

  const glm::vec3 at(1.5f, 2, 0);
  const glm::quat turn = glm::angleAxis(0.7f, glm::vec3(0, 0, 1));
  for (const char* use : {"first use", "used again"}) {
    engine::Random::Seed(7);
    t.pool.Play(at, turn);
    const engine::SceneObject* kept = NewestSpark(t);
    ASSERT_NE(kept, nullptr) << use;
    const Played fromPool = Record(*kept);
    EXPECT_EQ(t.pool.live(), 1) << use;
    EXPECT_EQ(t.pool.loose(), 0) << use;
    t.Frames(70);  // past its second of emission: over
    EXPECT_EQ(t.pool.live(), 0) << use;
    EXPECT_TRUE(t.Showing().empty()) << use;

    engine::Random::Seed(7);
    const engine::SceneObject& fresh = t.f.scene().Instantiate(t.f.Find("#Spark"), at, turn);
    ExpectSame(fromPool, Record(fresh), use);
    t.Frames(70);
    EXPECT_EQ(t.Sparks(), kKept) << use << ": the fresh copy removed itself";
  }
}

// More effects at once than copies kept: the extra ones are fresh copies that remove
// themselves, every new effect draws after those still showing (as fresh copies would), and
// after each storm the scene holds the kept copies alone, asleep.
TEST(EffectPool, ManyEffectsAtOnceDrawInTheirOrderAndLeaveNothingBehind) {
  Fixture t;
  for (int storm = 0; storm < 3; ++storm) {
    float x = 0;
    for (int frame = 0; frame < 4; ++frame) {
      for (int i = 0; i < 3; ++i) {
        t.pool.Play(glm::vec3(++x, 0, 0), glm::quat(1, 0, 0, 0));
        const auto showing = t.Showing();
        ASSERT_FALSE(showing.empty());
        EXPECT_EQ(showing.back()->transform().position().x, x) << "the newest draws last";
        for (std::size_t k = 1; k < showing.size(); ++k)
          EXPECT_LT(showing[k - 1]->transform().position().x, showing[k]->transform().position().x)
              << "older effects draw first";
      }
      EXPECT_LE(t.pool.live(), kKept);
      t.Frames(1);
    }
    EXPECT_GT(t.pool.loose(), 0) << "more at once than kept";
    t.Frames(70);
    EXPECT_EQ(t.pool.live(), 0);
    EXPECT_EQ(t.pool.loose(), 0);
    EXPECT_EQ(t.Sparks(), kKept) << "storm " << storm;
    EXPECT_TRUE(t.Showing().empty());
  }
  // Quiet again, a new effect takes a kept copy.
  t.pool.Play(glm::vec3(0), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(t.pool.live(), 1);
  EXPECT_EQ(t.Sparks(), kKept);
}

}  // namespace
