// The scene file's form of an animator state: {"name", "length", "loop", "trigger", "tracks"}.
#include "engine/render/animator.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/message_text.h"

namespace engine {
namespace {

constexpr std::pair<const char*, AnimatedProperty> kPropertyNames[] = {
    {"localPosition.x", AnimatedProperty::PositionX},
    {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ},
    {"localEulerAngles.x", AnimatedProperty::EulerX},
    {"localEulerAngles.y", AnimatedProperty::EulerY},
    {"localEulerAngles.z", AnimatedProperty::EulerZ},
    {"localScale.x", AnimatedProperty::ScaleX},
    {"localScale.y", AnimatedProperty::ScaleY},
    {"localScale.z", AnimatedProperty::ScaleZ},
    {"fieldOfView", AnimatedProperty::FieldOfView},
};

const char* PropertyName(AnimatedProperty p) {
  for (const auto& [name, value] : kPropertyNames) {
    if (value == p)
      return name;
  }
  return "";
}

AnimationTrack ReadTrack(const Json& j) {
  if (!j.is_object())
    throw FieldError("a track is an object {\"property\", \"keys\"}");
  AnimationTrack track;
  auto property = j.find("property");
  if (property == j.end() || !property->is_string())
    throw FieldError("a track needs a \"property\" name");
  bool known = false;
  for (const auto& [name, value] : kPropertyNames) {
    if (*property == name) {
      track.property = value;
      known = true;
    }
  }
  if (!known) {
    std::string names;
    for (const auto& entry : kPropertyNames)
      names += std::string(" ") + entry.first;
    throw FieldError("unknown property " + QuoteForMessage(property->get<std::string>()) +
                     ", expected one of" + names);
  }
  if (auto relative = j.find("relative"); relative != j.end()) {
    if (!relative->is_boolean())
      throw FieldError("track " + property->dump() + ": \"relative\" expects true or false");
    track.relative = relative->get<bool>();
  }
  auto keys = j.find("keys");
  if (keys == j.end() || !keys->is_array() || keys->empty())
    throw FieldError("track " + property->dump() + " needs a non-empty \"keys\" list");
  for (const Json& key : *keys) {
    glm::vec2 k;
    FloatArrayCodec<2>::ReadInto(key, &k[0]);
    if (!track.keys.empty() && k.x < track.keys.back().x)
      throw FieldError("track " + property->dump() + ": key times must not decrease");
    track.keys.push_back(k);
  }
  return track;
}

}  // namespace

void FieldCodec<AnimatorState>::Read(const Json& j, AnimatorState& v, LoadContext&) {
  if (!j.is_object())
    throw FieldError("a state is an object {\"name\", \"length\", \"tracks\"}");
  AnimatorState state;
  for (const auto& [key, value] : j.items()) {
    if (key == "name") {
      if (!value.is_string() || value.get<std::string>().empty())
        throw FieldError("a state needs a non-empty \"name\"");
      state.name = value.get<std::string>();
    } else if (key == "length") {
      state.length = FieldCodec<float>::ReadNumber(value);
      if (state.length < 0)
        throw FieldError("a state's \"length\" must not be negative");
    } else if (key == "loop") {
      if (!value.is_boolean())
        throw FieldError("\"loop\" expects true or false");
      state.loop = value.get<bool>();
    } else if (key == "trigger") {
      if (!value.is_string())
        throw FieldError("\"trigger\" expects a string");
      state.trigger = value.get<std::string>();
    } else if (key == "tracks") {
      if (!value.is_array())
        throw FieldError("\"tracks\" expects a list");
      for (const Json& track : value)
        state.tracks.push_back(ReadTrack(track));
    } else {
      throw FieldError("unknown state key \"" + key + "\"");
    }
  }
  if (state.name.empty())
    throw FieldError("a state needs a non-empty \"name\"");
  v = std::move(state);
}

void FieldCodec<AnimatorState>::Write(const AnimatorState& v, Json& out) {
  Json tracks = Json::array();
  for (const AnimationTrack& track : v.tracks) {
    Json keys = Json::array();
    for (const glm::vec2& k : track.keys)
      FloatArrayCodec<2>::WriteFrom(&k[0], keys.emplace_back());
    Json t = {{"property", PropertyName(track.property)}, {"keys", keys}};
    if (track.relative)
      t["relative"] = true;
    tracks.push_back(t);
  }
  out = {{"name", v.name}, {"length", v.length}, {"loop", v.loop}, {"tracks", tracks}};
  if (!v.trigger.empty())
    out["trigger"] = v.trigger;
}

}  // namespace engine
