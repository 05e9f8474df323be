#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/scene/scene_runner.h"

namespace {

class Waiter : public engine::Component {
 public:
  std::vector<double> resumedAt;
  // True only while StartSequence is running, so a resumption that happens inside that call is
  // caught.
  bool insideStart = false;

  engine::Sequence Run(float seconds, int times) {
    for (int i = 0; i < times; ++i) {
      co_await engine::Wait(seconds);
      resumedAt.push_back(engine::Time::Now());
      EXPECT_FALSE(insideStart) << "resumed inside the call that started it";
    }
  }
  void Begin(float seconds, int times = 1) {
    insideStart = true;
    StartSequence(Run(seconds, times));
    insideStart = false;
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  engine::Scene scene;
};

TEST_F(SequenceTest, ResumesAfterItsWaitInScaledTime) {
  auto& w = scene.CreateObject("w").AddComponent<Waiter>();
  scene.Awake();
  engine::PlayFrame(scene, 0.1f);
  w.Begin(0.25f);
  engine::PlayFrame(scene, 0.1f);
  engine::PlayFrame(scene, 0.1f);
  EXPECT_TRUE(w.resumedAt.empty());
  engine::PlayFrame(scene, 0.1f);  // 0.3 s since the wait began
  ASSERT_EQ(w.resumedAt.size(), 1u);

  // At half speed a 0.25 s wait takes 0.5 s of real frames.
  engine::Time::SetTimeScale(0.5f);
  w.Begin(0.25f);
  for (int i = 0; i < 4; ++i)
    engine::PlayFrame(scene, 0.1f);
  EXPECT_EQ(w.resumedAt.size(), 1u);
  engine::PlayFrame(scene, 0.1f);
  EXPECT_EQ(w.resumedAt.size(), 2u);
}

TEST_F(SequenceTest, ZeroWaitResumesInTheNextPassNeverInline) {
  auto& w = scene.CreateObject("w").AddComponent<Waiter>();
  scene.Awake();
  w.Begin(0.0f, 2);
  EXPECT_TRUE(w.resumedAt.empty());
  engine::PlayFrame(scene, 0.02f);
  EXPECT_EQ(w.resumedAt.size(), 1u) << "one wait per pass";
  engine::PlayFrame(scene, 0.02f);
  EXPECT_EQ(w.resumedAt.size(), 2u);
}

TEST_F(SequenceTest, EndsWithItsOwner) {
  engine::SceneObject& o = scene.CreateObject("w");
  auto& w = o.AddComponent<Waiter>();
  auto& other = scene.CreateObject("other").AddComponent<Waiter>();
  scene.Awake();
  w.Begin(0.05f, 100);
  other.Begin(0.05f, 100);
  engine::PlayFrame(scene, 0.1f);
  scene.Destroy(o);
  engine::PlayFrame(scene, 0.1f);  // destroyed at the end of this frame
  for (int i = 0; i < 5; ++i)
    engine::PlayFrame(scene, 0.1f);
  EXPECT_EQ(other.resumedAt.size(), 7u);
}

}  // namespace
