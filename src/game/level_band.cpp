/*
 * Finds the difficulty band for a level and converts the whole table of bands from and to JSON.
 * Reading works on one band at a time: unknown keys are refused, from and to are required, the
 * optional values are read and then checked against their ranges, and the band must start right
 * after the one before it. Each layer that catches a FieldError puts its key or index in front, so
 * the final message carries the path to the bad value. Find relies on the order that reading
 * enforces.
 */
#include "game/level_band.h"

#include <sstream>
#include <string>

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

// The ranges a duel stays playable in: a bottle needs hit points, the bot's bursts at least one
// shot, and its intervals must not run backwards.
constexpr int kMaxHitPoints = 10000;
constexpr float kMaxBurst = 20;
constexpr float kMaxSubShootInterval = 10;
constexpr float kMaxBurstInterval = 60;
constexpr float kMaxShootForce = 100;

// As a designer writes it: 0.5, 3, not 3.0.
std::string Number(float x) {
  // Default stream formatting drops trailing zeros and keeps six significant digits, where
  // std::to_string would give 0.500000.
  std::ostringstream out;
  out << x;
  return out.str();
}

void CheckInt(const char* key, int value, int lo, int hi) {
  if (value < lo || value > hi)
    throw FieldError(std::string(key) + ": " + std::to_string(value) + " is out of range (" +
                     std::to_string(lo) + " to " + std::to_string(hi) + ")");
}

void CheckRange(const char* key, const Mirthwell::MinMax& r, float lo, float hi) {
  // Written as a negated "all is well" test so that a NaN, which fails every comparison, is
  // refused too. With limits 1 and 20, [2, 5] passes, while [5, 2] and [0, 3] throw.
  if (!(r.min >= lo && r.max <= hi && r.min <= r.max))
    throw FieldError(std::string(key) + ": [" + Number(r.min) + ", " + Number(r.max) +
                     "] is out of range (min from " + Number(lo) + ", max up to " + Number(hi) +
                     ", min not above max)");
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

// Must agree with the keys that ReadBand reads and Write puts out: a value added there but not
// here would be refused as unknown.
constexpr const char* kKeys[] = {"from",
                                 "to",
                                 "botBurstRange",
                                 "botSubShootInterval",
                                 "botBurstInterval",
                                 "botMaxHitPoints",
                                 "botShootForce",
                                 "playerMaxHitPoints"};

LevelBand ReadBand(const Json& j, LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected a band {\"from\", \"to\", ...}");
  // Comes before any value is read. Without it a misspelt optional key would pass as an absent
  // one, and the band would quietly keep the scene's value.
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : kKeys)
      known = known || key == k;
    if (!known) {
      std::string keys;
      for (const char* k : kKeys)
        keys += std::string(" ") + k;
      throw FieldError("unknown key " + Json(key).dump() + " (a band has:" + keys + ")");
    }
  }
  LevelBand band;
  for (const char* key : {"from", "to"}) {
    auto it = j.find(key);
    if (it == j.end())
      throw FieldError(std::string(key) + ": missing (a band names its first and last level)");
    try {
      // The string_view makes this compare the text; == on two const char* would compare
      // addresses.
      FieldCodec<int>::Read(*it, std::string_view(key) == "from" ? band.from : band.to, ctx);
    } catch (const FieldError& e) {
      throw FieldError(std::string(key) + ": " + e.what());
    }
  }
  CheckInt("from", band.from, 1, std::numeric_limits<int>::max());
  // The lower limit is the band's own start, so a band of one level such as 3-3 is allowed and 5-3
  // is not.
  CheckInt("to", band.to, band.from, std::numeric_limits<int>::max());
  ReadOptional(j, "botBurstRange", band.botBurstRange, ctx);
  ReadOptional(j, "botSubShootInterval", band.botSubShootInterval, ctx);
  ReadOptional(j, "botBurstInterval", band.botBurstInterval, ctx);
  ReadOptional(j, "botMaxHitPoints", band.botMaxHitPoints, ctx);
  ReadOptional(j, "botShootForce", band.botShootForce, ctx);
  ReadOptional(j, "playerMaxHitPoints", band.playerMaxHitPoints, ctx);
  // Only values that were given are checked; an empty optional must not be dereferenced.
  if (band.botBurstRange)
    CheckRange("botBurstRange", *band.botBurstRange, 1, kMaxBurst);
  if (band.botSubShootInterval)
    CheckRange("botSubShootInterval", *band.botSubShootInterval, 0, kMaxSubShootInterval);
  if (band.botBurstInterval)
    CheckRange("botBurstInterval", *band.botBurstInterval, 0, kMaxBurstInterval);
  if (band.botMaxHitPoints)
    CheckInt("botMaxHitPoints", *band.botMaxHitPoints, 1, kMaxHitPoints);
  // The lower limit is exclusive here, unlike in CheckInt and CheckRange: a force of 0 is refused
  // and 100 is accepted. The negated test also refuses NaN.
  if (band.botShootForce && !(*band.botShootForce > 0 && *band.botShootForce <= kMaxShootForce))
    throw FieldError("botShootForce: " + Number(*band.botShootForce) +
                     " is out of range (above 0, up to " + Number(kMaxShootForce) + ")");
  if (band.playerMaxHitPoints)
    CheckInt("playerMaxHitPoints", *band.playerMaxHitPoints, 1, kMaxHitPoints);
  return band;
}

std::string Index(std::size_t i) {
  std::string s = "[";
  s += std::to_string(i);
  return s + "]";
}

std::string Levels(const LevelBand& b) {
  return "levels " + std::to_string(b.from) + "-" + std::to_string(b.to);
}

}  // namespace

void FieldCodec<LevelBandTable>::Read(const Json& j, LevelBandTable& v, LoadContext& ctx) {
  if (!j.is_array())
    throw FieldError("expected an array of bands");
  // Built apart from v, so a bad band throws and leaves the caller's table as it was. An empty
  // array is accepted and gives a table in which Find returns null for every level.
  LevelBandTable table;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string at = Index(i);
    try {
      table.bands.push_back(ReadBand(j[i], ctx));
    } catch (const FieldError& e) {
      // Gives messages such as "[1].botShootForce: 0 is out of range (above 0, up to 100)".
      throw FieldError(at + "." + e.what());
    }
    if (i == 0)
      continue;
    const LevelBand& before = table.bands[i - 1];
    const LevelBand& band = table.bands[i];
    // This test has to come before the gap test: when the band before ends at the largest int,
    // every start is caught here and before.to + 1 below is never computed, so it cannot overflow.
    if (band.from <= before.to)
      throw FieldError(at + ".from: " + Levels(band) + " overlap band " + Index(i - 1) + " (" +
                       Levels(before) + ")");
    // After a band 2-4, a start of 4 was refused above as an overlap, 6 is refused here as a gap,
    // and only 5 goes through.
    if (band.from != before.to + 1)
      throw FieldError(at + ".from: " + Levels(band) + " leave a gap after band " + Index(i - 1) +
                       " (" + Levels(before) + ")");
  }
  v = std::move(table);
}

Json FieldCodec<LevelBandTable>::Write(const LevelBandTable& v) {
  Json out = Json::array();
  for (const LevelBand& b : v.bands) {
    Json band = {{"from", b.from}, {"to", b.to}};
    // Leaves out the key of an empty optional, so reading the output back keeps "not set" apart
    // from any number. The codec follows from the type inside the optional, which lets one lambda
    // serve ranges, ints and floats.
    auto put = [&](const char* key, const auto& value) {
      if (value)
        band[key] = FieldCodec<std::decay_t<decltype(*value)>>::Write(*value);
    };
    put("botBurstRange", b.botBurstRange);
    put("botSubShootInterval", b.botSubShootInterval);
    put("botBurstInterval", b.botBurstInterval);
    put("botMaxHitPoints", b.botMaxHitPoints);
    put("botShootForce", b.botShootForce);
    put("playerMaxHitPoints", b.playerMaxHitPoints);
    out.push_back(std::move(band));
  }
  return out;
}

}  // namespace engine
