/*
 * Tries out the joystick and the event bus through the log. At start it binds a joystick control
 * to the canvas; holds and drags are then logged, and a press triggers GameStarted, which
 * OnGameStarted answers with a log line.
 */
#include "input/input_test.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "game/game_event_system.h"
#include "input/joystick_control.h"

namespace Mirthwell::Input {
namespace {

// A 2-vector as the log writes one: "(0.3, -1.0)".
std::string Format(glm::vec2 v) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(v.x),
                static_cast<double>(v.y));
  return text;
}

}  // namespace

void InputTest::OnStart() {
  CanvasInput* input = canvasInput.Get();
  if (!input)
    return;  // the surface went away before the first frame
  // The canvas shares ownership of the control and so keeps this callback, which may outlast the
  // component. The callback therefore holds a handle and checks it on each call instead of
  // capturing this.
  input->BindControl(std::make_shared<JoystickControl>(
      0.75f, [self = engine::Handle<InputTest>(this)](glm::vec2 value, PointerState state) {
        if (InputTest* test = self.Get())
          test->OnJoystickControl(value, state);
      }));
}

void InputTest::OnJoystickControl(glm::vec2 value, PointerState pointerState) {
  switch (pointerState) {
    case PointerState::Hold:
    case PointerState::Drag:
      engine::Log::Debug("Drag: " + Format(value));
      break;
    case PointerState::Down:
      GameEventSystem::TriggerEvent("GameStarted");
      break;
    case PointerState::Up:
    case PointerState::None:
      break;
  }
}

void InputTest::OnGameStarted() {
  engine::Log::Debug("GameStarted Event Called!");
}

void InputTest::Register(engine::Registry& r) {
  // The method's name must stay "On" plus the event's name, since that is what the event bus
  // sends.
  r.Add<InputTest>("InputTest")
      .Field("canvasInput", &InputTest::canvasInput)
      .Required()
      .Method("OnGameStarted", &InputTest::OnGameStarted);
}

}  // namespace Mirthwell::Input
