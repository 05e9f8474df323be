#pragma once

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "game/i_game_event_listener.h"
#include "input/canvas_input.h"
#include "input/pointer_state.h"

namespace engine {
class Registry;
}

namespace Mirthwell::Input {

// A test bench for the touch surface: binds a joystick, logs what it reports and raises
// "GameStarted" on each press.
class InputTest : public engine::Component, public IGameEventListener {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<CanvasInput> canvasInput;

  engine::SceneObject& gameObject() const override { return Component::gameObject(); }

  void OnJoystickControl(glm::vec2 value, PointerState pointerState);
  void OnGameStarted();

  void OnStart() override;
};

}  // namespace Mirthwell::Input
