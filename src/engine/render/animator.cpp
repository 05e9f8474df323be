#include "engine/render/animator.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/registry.h"

namespace engine {

float AnimationTrack::Evaluate(float time) const {
  if (keys.empty())
    return 0;
  if (time <= keys.front().x)
    return keys.front().y;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const glm::vec2& a = keys[i - 1];
    const glm::vec2& b = keys[i];
    // The first key later than `time` closes the segment. Here a.x <= time < b.x, so the division
    // below never has a zero divisor, even when other keys share a time.
    if (time < b.x) {
      float t = (time - a.x) / (b.x - a.x);
      float d = b.y - a.y;
      // Brings the turn into (-180, 180]. From 350 to 10, d is -340 and becomes 20, so halfway
      // gives 360, the same angle as 0. Keys at 0 and 360 give no turn at all; a full spin needs
      // keys in between.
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
    // The first match in list order wins. States without a trigger are skipped, so an empty
    // trigger name starts nothing and only logs.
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
  // A state started before this call is left playing.
  if (!defaultState.empty() && currentName_.empty())
    Play(defaultState);
}

void Animator::OnFrame() {
  const AnimatorState* state = Current();
  if (!state)
    return;
  time_ += Time::DeltaTime() * speed;
  // A looping state of length 0 takes the branch below and ends, since fmod by zero would make
  // time_ NaN.
  if (state->loop && state->length > 0) {
    // Keeps the overshoot, so the loop does not drift: with length 2, a time of 2.25 becomes 0.25.
    time_ = std::fmod(time_, state->length);
  } else if (time_ >= state->length) {
    // Land exactly on the last pose, then hand over to the resting state.
    Apply(*state, state->length);
    // When the default state itself ends, nothing plays afterwards; it repeats only if it loops.
    const bool rest = defaultState.empty() || defaultState == state->name;
    // Must come before Play(): with the name cleared, Start() takes the pose just applied as the
    // new base for relative tracks.
    Stop();
    if (!rest)
      Play(defaultState);
    return;
  }
  Apply(*state, time_);
}

// Of states sharing a name, the first is found. The pointer leads into `states` and holds only
// until that list changes.
const AnimatorState* Animator::Find(std::string_view name) const {
  if (name.empty())
    return nullptr;
  for (const AnimatorState& state : states) {
    if (state.name == name)
      return &state;
  }
  return nullptr;
}

// Not a plain getter: it corrects current_ when the state has moved in the list, and stops
// playback when no state has the name any more.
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
  // Sampled only from rest. If a kick is restarted while it holds the object 3 units away, the
  // base stays the original position, so the offsets do not pile up.
  if (currentName_.empty()) {
    for (std::size_t i = 0; i < rest_.size(); ++i)
      rest_[i] = Read(static_cast<AnimatedProperty>(i));
  }
  // The index comes from the address, so `state` must be an element of `states`, not a copy.
  current_ = static_cast<std::size_t>(&state - states.data());
  currentName_ = state.name;
  time_ = 0;
  Apply(state, 0);
}

// Leaves the transform and camera as last posed; rest_ also stays until the next start.
void Animator::Stop() {
  currentName_.clear();
  current_ = 0;
  time_ = 0;
}

Camera* Animator::FieldOfViewCamera() {
  Camera* camera = camera_.Get();
  // Only a found camera is remembered. While there is none, each call searches again, so one added
  // later is picked up.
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
      // The axes of a group are consecutive in the enum, so the distance from its X is the vector
      // index: EulerZ (5) minus EulerX (3) gives 2. Reordering the enum would break this, and
      // rest_ too, which is indexed by the same values.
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

// Starts from the present values, so an axis without a track keeps its own. Tracks run in list
// order, and a later one on the same property replaces the earlier result.
void Animator::Apply(const AnimatorState& state, float time) {
  Transform& t = transform();
  glm::vec3 position = t.localPosition();
  glm::vec3 euler = t.localEulerAngles();
  glm::vec3 scale = t.localScale();
  bool moved = false, turned = false, scaled = false;
  for (const AnimationTrack& track : state.tracks) {
    auto axis = static_cast<int>(track.property);
    float v = track.Evaluate(time);
    // Added to the stored base, not to the present value, which already holds the last frame's
    // offset: base 5 and offset 0.5 give 5.5 every frame.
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
  // Each group is set once, after all its axes are known, and a group without tracks is left
  // alone.
  if (moved)
    t.SetLocalPosition(position);
  if (turned)
    t.SetLocalEulerAngles(euler);
  if (scaled)
    t.SetLocalScale(scale);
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
