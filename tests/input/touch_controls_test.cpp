/*
 * Checks the arithmetic of the joystick, drag-axis and tap-hold controls when bound to a
 * CanvasInput. Each test binds one or more controls, moves a pointer through the SurfaceFixture
 * calls and compares the reported values and states, in order, with numbers worked out by hand.
 * The pixel figures depend on the global screen width, 1080 unless a test changes it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/screen.h"
#include "input/drag_axis_control.h"
#include "input/joystick_control.h"
#include "input_test_support.h"

namespace {

using input_tests::SurfaceFixture;
using Mirthwell::Input::ControlValueType;
using Mirthwell::Input::DragAxisControl;
using Mirthwell::Input::JoystickControl;
using Mirthwell::Input::PointerState;
using Strings = std::vector<std::string>;

class TouchControlsTest : public ::testing::Test, public SurfaceFixture {};

TEST_F(TouchControlsTest, JoystickIsACircleOfItsRadiusAroundThePress) {
  auto stick = std::make_shared<JoystickControl>(
      0.75f, [&](glm::vec2 v, PointerState s) { reports.push_back(input_tests::Report(s, v)); });
  surface.BindControl(stick);
  // The constructor's 0.75 is halved to a radius ratio of 0.375, and 0.375 x 1080 gives the 405
  // pixels below.
  EXPECT_FLOAT_EQ(stick->RadiusRatio(), 0.375f);
  EXPECT_FLOAT_EQ(stick->Radius(), 405.0f);  // on the 1080-pixel surface
  Press(500, 500);
  Drag(500 + 810, 500);                // twice the radius: clamped to length 1
  Drag(500 - 243, 500 + 324);          // 0.6 and 0.8 of the radius: inside, unchanged
  Drag(500 + 405 * 3, 500 + 405 * 4);  // length 5: scaled down, direction kept
  Release(0, 0);
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[0], "Down (0, 0)");
  EXPECT_EQ(reports[1], "Drag (1, 0)");
  EXPECT_EQ(reports[2], "Drag (-0.6, 0.8)");
  EXPECT_EQ(reports[3], "Drag (0.6, 0.8)");
  EXPECT_EQ(reports[4], "Up (0.6, 0.8)");  // the last offset, not (0, 0)
}

TEST_F(TouchControlsTest, JoystickWithoutCallbackDoesNothing) {
  // Beside one that has a callback: the empty one is skipped and the delivery goes on.
  surface.BindControl(std::make_shared<JoystickControl>(0.5f, nullptr));
  std::vector<PointerState> states;
  surface.BindControl(std::make_shared<JoystickControl>(
      0.5f, [&states](glm::vec2, PointerState s) { states.push_back(s); }));
  Press(1, 1);
  // A frame without movement makes the surface report Hold for the pointer still down.
  Frame();
  Release(1, 1);
  EXPECT_EQ(states,
            (std::vector<PointerState>{PointerState::Down, PointerState::Hold, PointerState::Up}));
}

TEST_F(TouchControlsTest, DragAxisScalesByTheSurfaceWidthForEveryAxis) {
  // Half of 0.5 x 1000 is 250 pixels per unit, so 250 reads 1 and -500 reads -2. The height is
  // twice the width, so dividing by it would show up as halved values on the vertical axis.
  engine::Screen::SetSize(1000, 2000);
  struct Case {
    glm::vec2 axis;
    glm::vec2 drag;
    float expected;
  };
  const Case cases[] = {
      {{1, 0}, {250, 0}, 1.0f}, {{1, 0}, {-500, 0}, -2.0f}, {{1, 0}, {0, 300}, 0.0f},
      {{0, 1}, {0, 250}, 1.0f}, {{0, 1}, {0, -500}, -2.0f},  // still divided by the width
      {{2, 0}, {250, 0}, 2.0f},                              // a longer axis scales the value up
  };
  for (const Case& c : cases) {
    SurfaceFixture f;  // made at this screen size
    // Lies outside the expected results, so a callback that is never called fails the check.
    float reported = 99;
    f.surface.BindControl(std::make_shared<DragAxisControl>(
        c.axis, 0.5f, ControlValueType::Absolute, [&](float v, PointerState) { reported = v; }));
    f.Press(400, 400);
    f.Drag(400 + c.drag.x, 400 + c.drag.y);
    EXPECT_FLOAT_EQ(reported, c.expected) << c.axis.x << "," << c.axis.y;
  }
  // The screen size outlives the test, and the other tests here count on 1080 pixels.
  engine::Screen::SetSize(1080, 1920);
}

TEST_F(TouchControlsTest, DeltaDragAxisCarriesItsLastValueAcrossTouches) {
  std::vector<float> deltas;
  std::vector<float> absolutes;
  // Axis (1, 0), ratio 0.5 on 1080 pixels: 270 pixels per unit.
  surface.BindControl(
      std::make_shared<DragAxisControl>(glm::vec2(1, 0), 0.5f, ControlValueType::Delta,
                                        [&](float v, PointerState) { deltas.push_back(v); }));
  // Both controls sit on one surface and see the same events, so entry i of both lists belongs to
  // the same step.
  surface.BindControl(
      std::make_shared<DragAxisControl>(glm::vec2(1, 0), 0.5f, ControlValueType::Absolute,
                                        [&](float v, PointerState) { absolutes.push_back(v); }));
  Press(100, 0);
  Drag(100 + 216, 0);  // 0.8
  Frame();
  // The release point does not enter the value: the absolute control repeats 0.8 and the delta
  // control reports 0.
  Release(0, 0);
  Press(500, 0);  // the next touch starts at 0: the delta gives back the 0.8
  Frame();
  Drag(500 - 270, 0);
  Release(0, 0);
  // A delta is the new value minus the last one. The second press goes from 0.8 to 0 and gives
  // -0.8; the drag of -270 pixels then goes from 0 to -1 and gives -1.
  const std::vector<float> expectedDeltas = {0, 0.8f, 0, 0, -0.8f, 0, -1.0f, 0};
  const std::vector<float> expectedAbsolutes = {0, 0.8f, 0.8f, 0.8f, 0, 0, -1.0f, -1.0f};
  // The loop below indexes all four lists by one counter, so a wrong length has to end the test
  // here.
  ASSERT_EQ(deltas.size(), expectedDeltas.size());
  ASSERT_EQ(absolutes.size(), expectedAbsolutes.size());
  for (std::size_t i = 0; i < deltas.size(); ++i) {
    EXPECT_NEAR(deltas[i], expectedDeltas[i], 1e-6f) << "delta report " << i;
    EXPECT_NEAR(absolutes[i], expectedAbsolutes[i], 1e-6f) << "absolute report " << i;
  }
}

TEST_F(TouchControlsTest, DragAxisWithoutCallbackStillTracksItsValue) {
  auto axis =
      std::make_shared<DragAxisControl>(glm::vec2(0, 1), 1.0f, ControlValueType::Delta, nullptr);
  surface.BindControl(axis);
  Press(0, 0);
  // Ratio 1.0 makes 540 pixels one unit on the 1080-pixel width, so this drag sets the value to 1
  // even with no callback to tell.
  Drag(0, 540);
  EXPECT_FLOAT_EQ(axis->PrevValue(), 1.0f);
  EXPECT_EQ(axis->DragAxis(), glm::vec2(0, 1));
  EXPECT_EQ(axis->ValueType(), ControlValueType::Delta);
}

TEST_F(TouchControlsTest, TapHoldReportsThePixelPositionWithEveryState) {
  surface.BindControl(Recorder());
  Press(12.5f, 700);
  Frame();
  Drag(40, 41);
  // The Up report repeats the last dragged position (40, 41), not the point passed here.
  Release(1000, 1000);
  EXPECT_EQ(reports,
            (Strings{"Down (12.5, 700)", "Hold (12.5, 700)", "Drag (40, 41)", "Up (40, 41)"}));
}

}  // namespace
