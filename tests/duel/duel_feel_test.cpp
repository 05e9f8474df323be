// How the duel moves as a player sees it: the spin keeps its rate on the floor, and quick
// presses that reach the same physics step launch once.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "duel_support.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"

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
    Duel duel(NoBotShots());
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
  Duel duel(NoBotShots());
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

}  // namespace
}  // namespace duel_test
