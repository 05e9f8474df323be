#pragma once

#include <cstdint>

namespace engine {

// The game's one random generator: the generator of the run on this thread, seeded from the
// command line so that a duel replays exactly. Every draw of the game comes from here.
class Random {
 public:
  static void Seed(uint64_t seed);
  // lo <= r < hi; returns lo when hi <= lo.
  static int Range(int lo, int hi);
  // lo <= r <= hi (both ends reachable); works for lo > hi too.
  static float Range(float lo, float hi);
  // 0 <= r <= 1.
  static float Value();
  // Raw 32 bits, for code that needs its own distribution.
  static uint32_t Next();
};

}  // namespace engine
