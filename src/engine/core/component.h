#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/handle.h"
#include "engine/core/sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class ComponentType;
struct Contact;
class Collider;

// Base of every component. Hooks run only while the component is enabled and its object is
// active in the hierarchy; see Scene for the order of a frame.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& gameObject() const { return *object_; }
  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an active object, created and not being destroyed.
  bool isActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }

  // The description of this component's class; null for classes the registry does not know.
  const ComponentType* type() const { return type_; }
  // Registered type name, or "" when unregistered.
  const std::string& TypeName() const;

  // Runs the sequence until its first wait; afterwards the scene resumes it after each wait.
  // It ends when this component is destroyed or the scene is unloaded.
  void StartSequence(Sequence sequence);
  // Ends every sequence this component started.
  void StopAllSequences();
  // Runs `action` (when it is set) once `delay` seconds of game time have passed, as a sequence
  // of this component: it does not run once the component is gone.
  void CallAfter(float delay, std::function<void()> action);

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnAfterFrame() {}
  virtual void OnContact(const Contact&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  uint8_t hooks_ = 0xff;  // the per-frame hooks its class overrides (HooksOf); all when unknown
  bool enabled_ = true;
  bool created_ = false;    // OnCreate has run
  bool started_ = false;    // OnStart has run
  bool live_ = false;       // between OnEnable and OnDisable
  bool destroyed_ = false;  // queued for destruction or being destroyed
};

// The per-frame hooks a component class overrides. Most components have none or one of them,
// and the frame's walks pass over the others instead of calling an empty function for each.
enum FrameHook : uint8_t { kPhysicsStepHook = 1, kFrameHook = 2, kAfterFrameHook = 4 };

// A hook counts as overridden unless T's lookup of it finds Component's own; one declared private
// or protected below Component cannot be named here, and counts as overridden.
#define ENGINE_OVERRIDES_HOOK(T, hook)                                   \
  [] {                                                                   \
    if constexpr (requires { &T::hook; })                                \
      return !std::is_same_v<decltype(&T::hook), void (Component::*)()>; \
    else                                                                 \
      return true;                                                       \
  }()

template <class T>
constexpr uint8_t HooksOf() {
  static_assert(std::is_base_of_v<Component, T>);
  return (ENGINE_OVERRIDES_HOOK(T, OnPhysicsStep) ? kPhysicsStepHook : 0) |
         (ENGINE_OVERRIDES_HOOK(T, OnFrame) ? kFrameHook : 0) |
         (ENGINE_OVERRIDES_HOOK(T, OnAfterFrame) ? kAfterFrameHook : 0);
}

#undef ENGINE_OVERRIDES_HOOK

}  // namespace engine
