#include "input_test_support.h"

#include <cstdio>

#include "engine/core/time.h"
#include "engine/scene/scene_runner.h"

namespace input_tests {

std::string Report(PointerState state, glm::vec2 value) {
  // %g drops trailing zeros, so 12.5 and 700 print as "(12.5, 700)".
  char text[96];
  std::snprintf(text, sizeof text, "%s (%g, %g)", Mirthwell::Input::ToString(state),
                static_cast<double>(value.x), static_cast<double>(value.y));
  return text;
}

SurfaceFixture::SurfaceFixture()
    : object(scene.CreateObject("Surface")), surface(object.AddComponent<CanvasInput>()) {
  scene.Awake();
}

// The callback keeps a pointer to this fixture, so the control must not report after the fixture's
// reports are gone.
std::shared_ptr<Mirthwell::Input::TapHoldControl> SurfaceFixture::Recorder(const std::string& tag) {
  return std::make_shared<Mirthwell::Input::TapHoldControl>(
      [this, tag](glm::vec2 value, PointerState state) {
        reports.push_back((tag.empty() ? "" : tag + ":") + Report(state, value));
      });
}

void SurfaceFixture::Press(float x, float y, int id) {
  surface.PointerPressed({engine::PointerEvent::Kind::Down, id, {x, y}});
}
void SurfaceFixture::Drag(float x, float y, int id) {
  surface.PointerDragged({engine::PointerEvent::Kind::Drag, id, {x, y}});
}
void SurfaceFixture::Release(float x, float y, int id) {
  surface.PointerReleased({engine::PointerEvent::Kind::Up, id, {x, y}});
}
void SurfaceFixture::Frame() {
  engine::PlayFrame(scene, 1.0f / 60.0f);
}

}  // namespace input_tests
