/*
 * Checks what the haptics object does with presets that are played: it hands them to a backend
 * callback, logs them and keeps them until Take() collects them. The first test switches it off
 * and on between plays; the second sets no backend and plays a thousand presets before taking any.
 */
#include "engine/platform/haptics.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"

namespace {

using engine::HapticPreset;
using engine::Haptics;

TEST(Haptics, PlaysAndRecordsOnlyWhileEnabled) {
  Haptics haptics;
  std::vector<HapticPreset> rumbled;
  haptics.SetBackend([&](HapticPreset preset) { rumbled.push_back(preset); });
  engine::LogCapture log;

  EXPECT_TRUE(haptics.enabled());
  haptics.Play(HapticPreset::RigidImpact);
  haptics.Play(HapticPreset::HeavyImpact);
  haptics.SetEnabled(false);
  haptics.Play(HapticPreset::MediumImpact);
  haptics.SetEnabled(true);
  haptics.Play(HapticPreset::MediumImpact);

  const std::vector<HapticPreset> expected = {HapticPreset::RigidImpact, HapticPreset::HeavyImpact,
                                              HapticPreset::MediumImpact};
  EXPECT_EQ(rumbled, expected);
  EXPECT_EQ(haptics.Take(), expected);
  EXPECT_TRUE(haptics.Take().empty());
  EXPECT_EQ(log.Count("haptics: MediumImpact"), 1);
  // Two plays before the switch-off and one after it make three lines, so the play made while
  // disabled logs nothing.
  EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace

namespace {

// Window runs write no trace, so nothing takes the presets: only the newest are kept.
TEST(Haptics, KeepsOnlyTheNewestPresetsWhileNothingTakesThem) {
  Haptics haptics;
  const HapticPreset cycle[3] = {HapticPreset::RigidImpact, HapticPreset::MediumImpact,
                                 HapticPreset::HeavyImpact};
  const int played = 1000;
  for (int i = 0; i < played; ++i)
    haptics.Play(cycle[i % 3]);
  // With n presets kept, the oldest is play 1000 - n and the last is play 999, a RigidImpact since
  // 999 % 3 is 0.
  const std::vector<HapticPreset> kept = haptics.Take();
  // An empty result would let the loop below pass without comparing anything.
  ASSERT_FALSE(kept.empty());
  ASSERT_LE(kept.size(), Haptics::kKeptPresets);
  // The newest ones, in order.
  for (std::size_t k = 0; k < kept.size(); ++k)
    EXPECT_EQ(kept[k], cycle[(played - kept.size() + k) % 3]) << k;
}

}  // namespace
