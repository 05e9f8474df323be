/*
 * Registers the input components with the scene registry, so that scene files can name them along
 * with their fields, enum values and callable methods. UIInput and TouchPointer also list the same
 * entries in their own Register functions, so a member added to one list does not reach the other.
 */
#include "game/game_types.h"
#include "input/canvas_input.h"
#include "input/input_test.h"
#include "input/touch_pointer.h"

namespace Mirthwell::Input {

void RegisterInputTypes(engine::Registry& registry) {
  registry.Add<UIInput>("UIInput").Method("DiscardCurrentTouch", &UIInput::DiscardCurrentTouch);
  // The mode names stand in the order of UpdateMode's values: PhysicsStep is 0 and Frame is 1.
  registry.Add<CanvasInput>("CanvasInput")
      .Inherit<UIInput>()
      .Enum("updateMode", &CanvasInput::updateMode, {"PhysicsStep", "Frame"})
      .Method("UnbindAllControls", &CanvasInput::UnbindAllControls);
  registry.Add<InputTest>("InputTest")
      .Field("canvasInput", &InputTest::canvasInput)
      .Required()
      .Method("OnGameStarted", &InputTest::OnGameStarted);
  registry.Add<TouchPointer>("TouchPointer")
      .Field("pointHolder", &TouchPointer::pointHolder)
      .Required()
      .Field("pointer", &TouchPointer::pointer)
      .Required();
}

}  // namespace Mirthwell::Input
