#include "presentation/cue_sound.h"

#include <nlohmann/json.hpp>

#include "engine/core/message_text.h"

void engine::FieldCodec<CueSound>::Read(const Json& j, CueSound& v, LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError(
        "expected an object {\"clip\", \"gain\", \"pitch\", \"jitter\", \"minStrength\", "
        "\"minInterval\"}");
  CueSound out;
  bool hasClip = false;
  for (const auto& [key, value] : j.items()) {
    try {
      if (key == "clip") {
        FieldCodec<std::string>::Read(value, out.clip, ctx);
        hasClip = true;
      } else if (key == "gain") {
        FieldCodec<glm::vec2>::Read(value, out.gain, ctx);
      } else if (key == "pitch") {
        FieldCodec<glm::vec2>::Read(value, out.pitch, ctx);
      } else if (key == "jitter") {
        FieldCodec<float>::Read(value, out.jitter, ctx);
      } else if (key == "minStrength") {
        FieldCodec<float>::Read(value, out.minStrength, ctx);
      } else if (key == "minInterval") {
        FieldCodec<float>::Read(value, out.minInterval, ctx);
      } else {
        throw FieldError("unknown key");
      }
    } catch (const FieldError& e) {
      throw FieldError(engine::EscapeForMessage(key) + ": " + e.what());
    }
  }
  if (!hasClip)
    throw FieldError("clip: missing");
  // Negative gains and pitches mean nothing to the output; stop them at the door.
  if (out.gain.x < 0 || out.gain.y < 0 || out.pitch.x <= 0 || out.pitch.y <= 0 || out.jitter < 0 ||
      out.jitter >= 1)
    throw FieldError("gain must be 0 or more, pitch more than 0, jitter from 0 to below 1");
  v = out;
}

void engine::FieldCodec<CueSound>::Write(const CueSound& v, Json& out) {
  out = {{"clip", v.clip},
         {"jitter", v.jitter},
         {"minStrength", v.minStrength},
         {"minInterval", v.minInterval}};
  FieldCodec<glm::vec2>::Write(v.gain, out["gain"]);
  FieldCodec<glm::vec2>::Write(v.pitch, out["pitch"]);
}
