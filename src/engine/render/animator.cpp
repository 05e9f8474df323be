#include "engine/render/animator.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/message_text.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/registry.h"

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

float AnimationTrack::Evaluate(float time) const {
  if (keys.empty())
    return 0;
  if (time <= keys.front().x)
    return keys.front().y;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const glm::vec2& a = keys[i - 1];
    const glm::vec2& b = keys[i];
    if (time < b.x) {
      float t = (time - a.x) / (b.x - a.x);
      float d = b.y - a.y;
      if (property >= AnimatedProperty::EulerX && property <= AnimatedProperty::EulerZ) {
        d = std::fmod(d, 360.0f);
        if (d > 180)
          d -= 360;
        else if (d <= -180)
          d += 360;
      }
      return a.y + d * t;
    }
  }
  return keys.back().y;
}

void Animator::Play(const std::string& stateName) {
  if (const AnimatorState* state = Find(stateName)) {
    Start(*state);
    return;
  }
  Log::Warning("Animator on " + object().Path() + ": no state \"" + std::string(stateName) + "\"");
}

void Animator::SetTrigger(const std::string& trigger) {
  for (const AnimatorState& state : states) {
    if (!state.trigger.empty() && state.trigger == trigger) {
      Start(state);
      return;
    }
  }
  Log::Warning("Animator on " + object().Path() + ": no state listens for trigger \"" + trigger +
               "\"");
}

const std::string& Animator::currentState() const {
  return currentName_;
}

void Animator::OnStart() {
  if (!defaultState.empty() && currentName_.empty())
    Play(defaultState);
}

void Animator::OnFrame() {
  const AnimatorState* state = Current();
  if (!state)
    return;
  time_ += Time::DeltaTime() * speed;
  if (state->loop && state->length > 0) {
    time_ = std::fmod(time_, state->length);
  } else if (time_ >= state->length) {
    // Land exactly on the last pose, then hand over to the resting state.
    Apply(*state, state->length);
    const bool rest = defaultState.empty() || defaultState == state->name;
    Stop();
    if (!rest)
      Play(defaultState);
    return;
  }
  Apply(*state, time_);
}

const AnimatorState* Animator::Find(std::string_view name) const {
  if (name.empty())
    return nullptr;
  for (const AnimatorState& state : states) {
    if (state.name == name)
      return &state;
  }
  return nullptr;
}

const AnimatorState* Animator::Current() {
  if (currentName_.empty())
    return nullptr;
  if (current_ < states.size() && states[current_].name == currentName_)
    return &states[current_];
  // The list was edited while the state played: find it again by name.
  const AnimatorState* state = Find(currentName_);
  if (state)
    current_ = static_cast<std::size_t>(state - states.data());
  else
    Stop();
  return state;
}

void Animator::Start(const AnimatorState& state) {
  if (currentName_.empty()) {
    for (std::size_t i = 0; i < rest_.size(); ++i)
      rest_[i] = Read(static_cast<AnimatedProperty>(i));
  }
  current_ = static_cast<std::size_t>(&state - states.data());
  currentName_ = state.name;
  time_ = 0;
  Apply(state, 0);
}

void Animator::Stop() {
  currentName_.clear();
  current_ = 0;
  time_ = 0;
}

Camera* Animator::FieldOfViewCamera() {
  Camera* camera = camera_.Get();
  if (!camera) {
    camera = object().GetComponent<Camera>();
    camera_ = camera;
  }
  return camera;
}

float Animator::Read(AnimatedProperty property) {
  const Transform& t = transform();
  const auto i = static_cast<int>(property);
  switch (property) {
    case AnimatedProperty::PositionX:
    case AnimatedProperty::PositionY:
    case AnimatedProperty::PositionZ:
      return t.localPosition()[i - static_cast<int>(AnimatedProperty::PositionX)];
    case AnimatedProperty::EulerX:
    case AnimatedProperty::EulerY:
    case AnimatedProperty::EulerZ:
      return t.localEulerAngles()[i - static_cast<int>(AnimatedProperty::EulerX)];
    case AnimatedProperty::ScaleX:
    case AnimatedProperty::ScaleY:
    case AnimatedProperty::ScaleZ:
      return t.localScale()[i - static_cast<int>(AnimatedProperty::ScaleX)];
    case AnimatedProperty::FieldOfView: {
      const Camera* camera = FieldOfViewCamera();
      return camera ? camera->fieldOfView : 0.0f;
    }
  }
  return 0;
}

void Animator::Apply(const AnimatorState& state, float time) {
  Transform& t = transform();
  glm::vec3 position = t.localPosition();
  glm::vec3 euler = t.localEulerAngles();
  glm::vec3 scale = t.localScale();
  bool moved = false, turned = false, scaled = false;
  for (const AnimationTrack& track : state.tracks) {
    auto axis = static_cast<int>(track.property);
    float v = track.Evaluate(time);
    if (track.relative)
      v += rest_[static_cast<std::size_t>(axis)];
    switch (track.property) {
      case AnimatedProperty::PositionX:
      case AnimatedProperty::PositionY:
      case AnimatedProperty::PositionZ:
        position[axis - static_cast<int>(AnimatedProperty::PositionX)] = v;
        moved = true;
        break;
      case AnimatedProperty::EulerX:
      case AnimatedProperty::EulerY:
      case AnimatedProperty::EulerZ:
        euler[axis - static_cast<int>(AnimatedProperty::EulerX)] = v;
        turned = true;
        break;
      case AnimatedProperty::ScaleX:
      case AnimatedProperty::ScaleY:
      case AnimatedProperty::ScaleZ:
        scale[axis - static_cast<int>(AnimatedProperty::ScaleX)] = v;
        scaled = true;
        break;
      case AnimatedProperty::FieldOfView:
        if (Camera* camera = FieldOfViewCamera())
          camera->fieldOfView = v;
        break;
    }
  }
  if (moved)
    t.SetLocalPosition(position);
  if (turned)
    t.SetLocalEulerAngles(euler);
  if (scaled)
    t.SetLocalScale(scale);
}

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

Json FieldCodec<AnimatorState>::Write(const AnimatorState& v) {
  Json tracks = Json::array();
  for (const AnimationTrack& track : v.tracks) {
    Json keys = Json::array();
    for (const glm::vec2& k : track.keys)
      keys.push_back(FloatArrayCodec<2>::WriteFrom(&k[0]));
    Json t = {{"property", PropertyName(track.property)}, {"keys", keys}};
    if (track.relative)
      t["relative"] = true;
    tracks.push_back(t);
  }
  Json j = {{"name", v.name}, {"length", v.length}, {"loop", v.loop}, {"tracks", tracks}};
  if (!v.trigger.empty())
    j["trigger"] = v.trigger;
  return j;
}

void Animator::Register(Registry& r) {
  r.Add<Animator>("Animator")
      .Field("states", &Animator::states)
      .Field("defaultState", &Animator::defaultState)
      .Field("speed", &Animator::speed)
      .Method("Play", &Animator::Play)
      .Method("SetTrigger", &Animator::SetTrigger);
}

}  // namespace engine
