#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "input/canvas_input.h"
#include "input/tap_hold_control.h"

namespace input_tests {

using Mirthwell::Input::CanvasInput;
using Mirthwell::Input::PointerState;

// One report a control received: "Down (10, 20)".
std::string Report(PointerState state, glm::vec2 value);

// A scene holding one touch surface, driven by direct handler calls and stepped frames.
class SurfaceFixture {
 public:
  SurfaceFixture();

  // A TapHoldControl writing "<tag>:<report>" into reports.
  std::shared_ptr<Mirthwell::Input::TapHoldControl> Recorder(const std::string& tag = "");

  void Press(float x, float y, int id = 0);
  void Drag(float x, float y, int id = 0);
  void Release(float x, float y, int id = 0);
  void Frame();

  // Before the scene: tearing the scene down may still report a release.
  std::vector<std::string> reports;
  engine::Scene scene;
  engine::SceneObject& object;
  CanvasInput& surface;
};

}  // namespace input_tests
