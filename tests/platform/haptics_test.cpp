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
  EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
