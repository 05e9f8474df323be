#pragma once

#include <optional>
#include <vector>

#include "engine/scene/registry.h"
#include "util/min_max.h"

// One stretch of levels and what it changes in the duel. A value left out keeps what the scene
// gives the bottle, so a band says only what it makes harder. Every duel starts both bottles with
// 30 hit points, so the hit-point keys are read only to refuse any other value by that rule.
struct LevelBand {
  int from = 1;
  int to = 1;
  std::optional<Mirthwell::MinMax> botBurstRange;
  std::optional<Mirthwell::MinMax> botSubShootInterval;
  std::optional<Mirthwell::MinMax> botBurstInterval;
  std::optional<int> botMaxHitPoints;
  std::optional<float> botShootForce;
  std::optional<float> botMaxDamageSpeed;
  std::optional<int> playerMaxHitPoints;
};

// Bands in rising order, each starting the level after the last one ended.
struct LevelBandTable {
  std::vector<LevelBand> bands;

  // The band of `level`: the last band past its end, none before the first band.
  const LevelBand* Find(int level) const;
};

namespace engine {

// [{"from": 2, "to": 4, "botBurstInterval": [2, 3.5], ...}, ...]. Every value is checked against
// the rules every duel keeps (both bottles' 30 hit points, the bot's bursts of two to four shots at
// short intervals with a few seconds between them) and the range a duel can be played with, and
// the bands must follow on without overlap or gap.
template <>
struct FieldCodec<LevelBandTable> {
  static constexpr const char* kName = "LevelBandTable";
  static void Read(const Json& j, LevelBandTable& v, LoadContext& ctx);
  static void Write(const LevelBandTable& v, Json& out);
};

}  // namespace engine
