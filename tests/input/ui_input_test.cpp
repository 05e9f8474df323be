#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/scene/scene_runner.h"
#include "input/ui_input.h"
#include "input_test_support.h"

namespace {

using Mirthwell::Input::PointerEventData;
using Mirthwell::Input::PointerState;

// The base surface with nothing replaced but the hook, which it records.
class HookRecorder : public Mirthwell::Input::UIInput {
 public:
  std::vector<std::string> hooks;

 protected:
  void OnPointerEvent(const PointerEventData& e, PointerState state) override {
    const std::string now = input_tests::Report(state, CurrentPosition());
    hooks.push_back(input_tests::Report(state, e.position) + " at" + now.substr(now.find(' ')));
  }
};

TEST(UIInputTest, BaseHandlersTrackOnePointerAndTheFrameStepTellsHoldFromDrag) {
  engine::Scene scene;
  auto& input = scene.CreateObject("Base").AddComponent<HookRecorder>();
  scene.Awake();
  auto event = [](engine::PointerEvent::Kind kind, float x, float y, int id = 0) {
    return engine::PointerEvent{kind, id, {x, y}};
  };
  using Kind = engine::PointerEvent::Kind;
  input.PointerPressed(event(Kind::Down, 10, 10));
  input.PointerPressed(event(Kind::Down, 90, 90, 1));  // a second pointer: ignored
  engine::PlayFrame(scene, 1.0f / 60.0f);              // the press left PreviousPosition behind
  engine::PlayFrame(scene, 1.0f / 60.0f);
  input.PointerDragged(event(Kind::Drag, 20, 30));  // no hook of its own
  engine::PlayFrame(scene, 1.0f / 60.0f);
  input.PointerReleased(event(Kind::Up, 25, 35));
  engine::PlayFrame(scene, 1.0f / 60.0f);
  // Each hook gets the last accepted event (first pair) and sees the current position (second).
  EXPECT_EQ(input.hooks,
            (std::vector<std::string>{"Down (10, 10) at (10, 10)", "Drag (10, 10) at (10, 10)",
                                      "Hold (10, 10) at (10, 10)", "Drag (20, 30) at (20, 30)",
                                      "Up (25, 35) at (20, 30)"}));
  EXPECT_EQ(input.CurrentState(), PointerState::Up);
  EXPECT_EQ(input.PointerID(), -1);
}

}  // namespace
