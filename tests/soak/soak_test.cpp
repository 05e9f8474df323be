// Many duels of the real scene with random touches, every frame checked. The number of duels
// comes from --duels N (running this program by hand), else SPINDUEL_SOAK_DUELS, else 1,000
// (200 in a sanitizer build); --first-seed S moves the seeds. Duel i has seed S + i and plays
// in shard i % 8, so one failing seed replays alone with --duels 1 --first-seed SEED, and a long
// soak spreads over cores with one process per shard:
//   soak_tests --duels 100000 --gtest_filter='Shards/Soak.*/3'
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "soak/random_touch_script_support.h"
#include "soak/soak_duel_support.h"
#include "support/fresh_context_support.h"

namespace {

// Cut-off for one duel: long enough for any fair duel, short enough to keep the soak bounded.
constexpr double kCapSeconds = 90;
// Shards run as separate tests, so ctest spreads the soak over the machine's cores.
constexpr int kShards = 8;
// A broken build fails every duel; a few replays are enough to start from.
constexpr int kFailuresShown = 3;

long g_duels = 0;
uint64_t g_firstSeed = 1;

// A whole number of at least zero, or -1.
long ParseCount(const char* text) {
  char* end = nullptr;
  const long n = text && *text ? std::strtol(text, &end, 10) : -1;
  return end && *end == '\0' && n >= 0 ? n : -1;
}

long DefaultDuels() {
  if (const char* n = std::getenv("SPINDUEL_SOAK_DUELS"); n && *n)
    return ParseCount(n);
  const char* sanitized = std::getenv("SPINDUEL_SANITIZED");
  return sanitized && *sanitized ? 200 : 1000;
}

class Soak : public testing::TestWithParam<int> {};

TEST_P(Soak, RandomTouchDuelsKeepEveryRule) {
  const int shard = GetParam();
  long duels = 0, frames = 0, failures = 0;
  int won = 0, lost = 0, unfinished = 0;
  double gameTime = 0;
  for (long i = shard; i < g_duels; i += kShards) {
    const uint64_t seed = g_firstSeed + static_cast<uint64_t>(i);
    const std::string script =
        soak::RandomTouchScript(seed, soak::kScreenWidth, soak::kScreenHeight, kCapSeconds);
    const soak::SoakDuelResult r =
        soak::PlaySoakDuel(soak::DuelScenePath(), seed, script, kCapSeconds);
    ++duels;
    frames += r.frames;
    gameTime += r.time;
    (r.result == "won" ? won : r.result == "lost" ? lost : unfinished) += 1;
    if (!r.ok && ++failures <= kFailuresShown)
      ADD_FAILURE() << "duel failed: " << r.failure << "\n"
                    << soak::ReplayNote(seed, script, kCapSeconds);
  }
  std::printf(
      "soak shard %d: %ld duels, %ld frames checked, %.0f s of game time, %d won, %d lost, "
      "%d cut off, %ld failed\n",
      shard, duels, frames, gameTime, won, lost, unfinished, failures);
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, testing::Range(0, kShards));

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  g_duels = DefaultDuels();
  long firstSeed = 1;
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(argv[i], "--duels") == 0) {
      g_duels = ParseCount(value);
      ++i;
    } else if (std::strcmp(argv[i], "--first-seed") == 0) {
      firstSeed = ParseCount(value);
      ++i;
    } else {
      g_duels = -1;
    }
  }
  if (g_duels < 0 || firstSeed < 0) {
    std::fprintf(stderr,
                 "usage: %s [gtest options] [--duels N] [--first-seed S]\n"
                 "  (SPINDUEL_SOAK_DUELS, when set, must be a whole number too)\n",
                 argv[0]);
    return 2;
  }
  g_firstSeed = static_cast<uint64_t>(firstSeed);
  return test_support::RunAllTestsInFreshContexts();
}
