// A touch script that presses a million times at one instant plays on the real duel as a stream
// of taps at the rate a frame takes them: no frame handles more than its share, every press is
// still a launch by count, and the bottle never moves faster than one launch sends it.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "duel_support.h"
#include "engine/platform/input.h"
#include "engine/platform/touch_script.h"

namespace duel_test {
namespace {

// Two seconds of the flood: every frame takes its full share, each press launching by count,
// and the bottle never goes up faster than one launch sends it. (That the whole flood is
// delivered, in order, over the frames after is the input queue's own test.)
TEST(TouchFlood, AMillionEventsAtOneInstantLaunchAFramesShareEachFrame) {
  constexpr int kClicks = 500'000;
  std::string text;
  text.reserve(kClicks * 16);
  for (int i = 0; i < kClicks; ++i)
    text += "0 click 540 800\n";
  engine::TouchScript script = engine::TouchScript::Parse(text, "flood.txt");

  Duel duel(NoBotShots());
  script.QueueDue(0);
  constexpr int kPerFrame = static_cast<int>(engine::Input::kMaxEventsPerFrame / 2);
  float fastestUp = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    duel.Frames(1);
    ASSERT_EQ(duel.player().Launches(), frame * kPerFrame) << "frame " << frame;
    fastestUp = std::max(fastestUp, duel.body(duel.player()).velocity().y);
  }
  EXPECT_GT(fastestUp, 0.0f);
  EXPECT_LE(fastestUp, duel.player().shootForce + 0.01f) << "launches stacked in one step";
}

}  // namespace
}  // namespace duel_test
