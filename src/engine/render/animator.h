#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/scene/registry.h"

namespace engine {

class Camera;
class Registry;

// One animated property of the animator's object: "localPosition.x", "localEulerAngles.z",
// "localScale.y" (any of x, y, z) or "fieldOfView" (the Camera on the same object).
enum class AnimatedProperty {
  PositionX,
  PositionY,
  PositionZ,
  EulerX,
  EulerY,
  EulerZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  FieldOfView,
};

// A keyframed curve: values at times, linear in between, held flat outside the first and last.
// Euler angles go the short way round from key to key (350 to 10 passes through 0). A relative
// track's values are offsets from where the property rested when the animator last started
// playing from rest, so a kick suits any camera and ends where it began.
struct AnimationTrack {
  AnimatedProperty property = AnimatedProperty::PositionX;
  std::vector<glm::vec2> keys;  // (time, value), times ascending
  bool relative = false;

  float Evaluate(float time) const;
};

// A named state: its clip of tracks, its length and what starts it besides Play.
struct AnimatorState {
  std::string name;
  float length = 0;  // seconds; a state that does not loop ends here
  bool loop = false;
  std::string trigger;  // SetTrigger(trigger) plays this state from its start
  std::vector<AnimationTrack> tracks;
};

// Plays keyframed clips on its own transform and camera. Clips write absolute values, so a
// shake's keys start and end at the rest pose and the object is left where the clip ends.
class Animator : public Component {
 public:
  static void Register(Registry& registry);
  std::vector<AnimatorState> states;
  std::string defaultState;  // played at start and after a state that does not loop ends
  float speed = 1;

  // Plays the named state from its start, taking over from whatever was playing. An unknown
  // name leaves the current state playing and logs a warning.
  void Play(const std::string& stateName);
  // Plays the state listening for this trigger, from its start.
  void SetTrigger(const std::string& trigger);

  // The state playing now ("" when none) and how far into it.
  const std::string& currentState() const;
  float stateTime() const { return time_; }

  void OnStart() override;
  void OnFrame() override;

 private:
  const AnimatorState* Find(std::string_view name) const;
  // The state playing, by its place in `states` (null when none, or when the list changed so
  // that the place no longer holds it).
  const AnimatorState* Current();
  void Start(const AnimatorState& state);
  void Stop();
  void Apply(const AnimatorState& state, float time);
  // The camera a field-of-view track drives, found once.
  Camera* FieldOfViewCamera();

  float Read(AnimatedProperty property);

  // The playing state's place in `states` and its name, which must still match there.
  std::size_t current_ = 0;
  std::string currentName_;
  Handle<Camera> camera_;
  float time_ = 0;
  // Each property's value when a state last started with none playing: the base of relative
  // tracks, kept while one state takes over from another.
  std::array<float, static_cast<std::size_t>(AnimatedProperty::FieldOfView) + 1> rest_{};
};

template <>
struct FieldCodec<AnimatorState> {
  static constexpr const char* kName = "animatorState";
  static void Read(const Json& j, AnimatorState& v, LoadContext& ctx);
  static void Write(const AnimatorState& v, Json& out);
};

}  // namespace engine
