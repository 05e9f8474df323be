#include "game/level_band.h"

#include <limits>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "duel/bottle.h"
#include "engine/core/message_text.h"
#include "util/range_codecs.h"

// With bands 2-4 and 5-9, level 1 gives null, level 4 the first band, level 5 the second, and
// level 12 the second again. The pointer goes into the bands vector, so it holds only as long as
// that vector is unchanged.
const LevelBand* LevelBandTable::Find(int level) const {
  if (bands.empty() || level < bands.front().from)
    return nullptr;
  for (const LevelBand& band : bands) {
    // Testing the end alone is enough: bands rise without gaps and the level is not below the
    // first one, so the first band that ends at or after the level contains it.
    if (level <= band.to)
      return &band;
  }
  return &bands.back();
}

namespace engine {

namespace {

// What every duel keeps at any level: a band tunes the bot within these and no further.
// Both bottles start with 30 hit points.
constexpr int kHitPoints = 30;
// Bursts of two to four shots.
constexpr float kFewestShots = 2;
constexpr float kMostShots = 4;
// A pause of a few seconds between bursts (counted from one burst's drawing to the next): two at
// the least, as plural seconds and the bot's own shortest pause say, and six at the most, past
// which a bot standing still reads as stuck rather than waiting.
constexpr float kShortestBurstInterval = 2;
constexpr float kLongestBurstInterval = 6;
// Short intervals between the shots of a burst: up to a second, or the shots stop reading as one
// burst; at least three frames, or two launches merge into one (a launch replaces the bottle's
// climb rather than adding to it).
constexpr float kShortestSubShootInterval = 0.05f;
constexpr float kLongestSubShootInterval = 1;

// As a designer writes it: 0.5, 3, not 3.0.
std::string Number(float x) {
  // Default stream formatting drops trailing zeros and keeps six significant digits, where
  // std::to_string would give 0.500000.
  std::ostringstream out;
  out << x;
  return out.str();
}

std::string Pair(const Mirthwell::MinMax& r) {
  // Built up rather than "[" + ...: GCC 12 warns falsely on the temporary's insert at -O3.
  std::string s = "[";
  s += Number(r.min) + ", " + Number(r.max);
  return s + "]";
}

void CheckInt(const char* key, int value, int lo, int hi) {
  if (value < lo || value > hi)
    throw FieldError(std::string(key) + ": " + std::to_string(value) + " is out of range (" +
                     std::to_string(lo) + " to " + std::to_string(hi) + ")");
}

std::string Breaks(const std::string& rule) {
  return " breaks a rule of every duel: " + rule;
}

void KeepHitPoints(const char* key, const std::optional<int>& hitPoints) {
  if (hitPoints && *hitPoints != kHitPoints)
    throw FieldError(
        std::string(key) + ": " + std::to_string(*hitPoints) +
        Breaks("both bottles start with " + std::to_string(kHitPoints) + " hit points"));
}

// Both ends of `range` within [lo, hi] (`unit` after the figures), min not above max.
void KeepRange(const char* key, const std::optional<Mirthwell::MinMax>& range, float lo, float hi,
               const char* unit, const std::string& rule) {
  if (!range)
    return;
  const std::string value = std::string(key) + ": " + Pair(*range);
  if (!(range->min <= range->max))
    throw FieldError(value + ": min above max");
  if (!(range->min >= lo && range->max <= hi))
    throw FieldError(
        value + Breaks(rule + " (both ends from " + Number(lo) + " to " + Number(hi) + unit + ")"));
}

void CheckPositive(const char* key, const std::optional<float>& value, float hi) {
  if (value && !(*value > 0 && *value <= hi))
    throw FieldError(std::string(key) + ": " + Number(*value) +
                     " is out of range (above 0, up to " + Number(hi) + ")");
}

// Leaves the optional empty when the key is absent. A key that is present with null still goes to
// the codec, so null is not a way to leave a value out.
template <class T>
void ReadOptional(const Json& band, const char* key, std::optional<T>& out, LoadContext& ctx) {
  auto it = band.find(key);
  if (it == band.end())
    return;
  T value{};
  try {
    FieldCodec<T>::Read(*it, value, ctx);
  } catch (const FieldError& e) {
    // A codec does not know which key it reads for, so the key is added here.
    throw FieldError(std::string(key) + ": " + e.what());
  }
  out = value;
}

constexpr const char* kKeys[] = {"from",
                                 "to",
                                 "botBurstRange",
                                 "botSubShootInterval",
                                 "botBurstInterval",
                                 "botMaxHitPoints",
                                 "botShootForce",
                                 "botMaxDamageSpeed",
                                 "playerMaxHitPoints"};

// The band's keys and the levels it covers.
LevelBand ReadPlace(const Json& j, LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected a band {\"from\", \"to\", ...}");
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : kKeys)
      known = known || key == k;
    if (!known) {
      std::string keys;
      for (const char* k : kKeys)
        keys += std::string(" ") + k;
      throw FieldError("unknown key " + QuoteForMessage(key) + " (a band has:" + keys + ")");
    }
  }
  LevelBand band;
  for (const char* key : {"from", "to"}) {
    auto it = j.find(key);
    if (it == j.end())
      throw FieldError(std::string(key) + ": missing (a band names its first and last level)");
    try {
      FieldCodec<int>::Read(*it, std::string_view(key) == "from" ? band.from : band.to, ctx);
    } catch (const FieldError& e) {
      throw FieldError(std::string(key) + ": " + e.what());
    }
  }
  CheckInt("from", band.from, 1, std::numeric_limits<int>::max());
  CheckInt("to", band.to, band.from, std::numeric_limits<int>::max());
  return band;
}

// What the band changes, each value checked against the rules every duel keeps and the range a
// duel can be played with.
void ReadValues(const Json& j, LevelBand& band, LoadContext& ctx) {
  ReadOptional(j, "botBurstRange", band.botBurstRange, ctx);
  ReadOptional(j, "botSubShootInterval", band.botSubShootInterval, ctx);
  ReadOptional(j, "botBurstInterval", band.botBurstInterval, ctx);
  ReadOptional(j, "botMaxHitPoints", band.botMaxHitPoints, ctx);
  ReadOptional(j, "botShootForce", band.botShootForce, ctx);
  ReadOptional(j, "botMaxDamageSpeed", band.botMaxDamageSpeed, ctx);
  ReadOptional(j, "playerMaxHitPoints", band.playerMaxHitPoints, ctx);
  KeepHitPoints("botMaxHitPoints", band.botMaxHitPoints);
  KeepHitPoints("playerMaxHitPoints", band.playerMaxHitPoints);
  KeepRange("botBurstRange", band.botBurstRange, kFewestShots, kMostShots, "",
            "the bot fires bursts of two to four shots");
  KeepRange("botBurstInterval", band.botBurstInterval, kShortestBurstInterval,
            kLongestBurstInterval, " s", "the bot pauses a few seconds between bursts");
  KeepRange("botSubShootInterval", band.botSubShootInterval, kShortestSubShootInterval,
            kLongestSubShootInterval, " s", "the shots of a burst come at short intervals");
  CheckPositive("botShootForce", band.botShootForce, Bottle::kMaxShootForce);
  // Faster strikes cannot deal more than the bottle's most damage, so any speed keeps a hit's
  // cost within it.
  CheckPositive("botMaxDamageSpeed", band.botMaxDamageSpeed, static_cast<float>(kPhysicalLimit));
}

std::string Index(std::size_t i) {
  std::string s = "[";
  s += std::to_string(i);
  return s + "]";
}

std::string Levels(const LevelBand& b) {
  return b.from == b.to ? "level " + std::to_string(b.from)
                        : "levels " + std::to_string(b.from) + "-" + std::to_string(b.to);
}

}  // namespace

void FieldCodec<LevelBandTable>::Read(const Json& j, LevelBandTable& v, LoadContext& ctx) {
  if (!j.is_array())
    throw FieldError("expected an array of bands");
  LevelBandTable table;
  for (std::size_t i = 0; i < j.size(); ++i) {
    LevelBand band;
    try {
      band = ReadPlace(j[i], ctx);
    } catch (const FieldError& e) {
      throw FieldError(Index(i) + "." + e.what());
    }
    // From here on the message names the levels too, as a designer finds the band by them.
    const std::string at = Index(i) + " (" + Levels(band) + ")";
    try {
      ReadValues(j[i], band, ctx);
    } catch (const FieldError& e) {
      throw FieldError(at + "." + e.what());
    }
    if (i > 0) {
      const LevelBand& before = table.bands.back();
      if (band.from <= before.to)
        throw FieldError(at + ".from: overlaps band " + Index(i - 1) + " (" + Levels(before) + ")");
      if (band.from != before.to + 1)
        throw FieldError(at + ".from: leaves a gap after band " + Index(i - 1) + " (" +
                         Levels(before) + ")");
    }
    table.bands.push_back(std::move(band));
  }
  v = std::move(table);
}

void FieldCodec<LevelBandTable>::Write(const LevelBandTable& v, Json& out) {
  out = Json::array();
  for (const LevelBand& b : v.bands) {
    Json band = {{"from", b.from}, {"to", b.to}};
    auto put = [&](const char* key, const auto& value) {
      if (value)
        FieldCodec<std::decay_t<decltype(*value)>>::Write(*value, band[key]);
    };
    put("botBurstRange", b.botBurstRange);
    put("botSubShootInterval", b.botSubShootInterval);
    put("botBurstInterval", b.botBurstInterval);
    put("botMaxHitPoints", b.botMaxHitPoints);
    put("botShootForce", b.botShootForce);
    put("botMaxDamageSpeed", b.botMaxDamageSpeed);
    put("playerMaxHitPoints", b.playerMaxHitPoints);
    out.push_back(std::move(band));
  }
}

}  // namespace engine
