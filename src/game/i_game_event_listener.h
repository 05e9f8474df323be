#pragma once

namespace engine {
class SceneObject;
}

namespace Mirthwell {

// A component that the event bus delivers to. The bus gathers every one on an active object
// when it is created and sends "On" + event name to the scene object that gameObject() returns.
//
// A component implementing it resolves the clash with Component::gameObject() with:
//   engine::SceneObject& gameObject() const override { return Component::gameObject(); }
class IGameEventListener {
 public:
  virtual ~IGameEventListener() = default;
  virtual engine::SceneObject& gameObject() const = 0;
};

}  // namespace Mirthwell
