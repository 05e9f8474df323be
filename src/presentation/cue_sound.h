#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/scene/registry.h"

// How one moment sounds: a clip, its gain and pitch from the weakest moment (strength 0) to the
// strongest (1), a random spread of pitch so repeats do not sound mechanical, a strength under
// which it is not heard, and a shortest time between two starts.
struct CueSound {
  std::string clip;
  glm::vec2 gain{1, 1};
  glm::vec2 pitch{1, 1};
  float jitter = 0;
  float minStrength = 0;
  float minInterval = 0;
};

// In the scene file: {"clip": "name", "gain": [g0, g1], "pitch": [p0, p1], "jitter": j,
// "minStrength": s, "minInterval": seconds}; all but the clip may be left out.
template <>
struct engine::FieldCodec<CueSound> {
  static constexpr const char* kName = "CueSound";
  static void Read(const Json& j, CueSound& v, LoadContext& ctx);
  static void Write(const CueSound& v, Json& out);
};
