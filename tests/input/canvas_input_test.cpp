/*
 * Drives a CanvasInput surface with presses, drags, releases and frames, and checks what its bound
 * controls are told. Recorder controls append each call to the shared `reports` list as text such
 * as "Down (10, 20)", so the order and number of deliveries can be compared as a whole. Pointer
 * events reach the controls at once, while Hold comes from polling, which needs a frame or a
 * physics step. The later tests change the surface in the middle of a touch or a delivery, and
 * check the global Instance and the screen size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "input/joystick_control.h"
#include "input_test_support.h"

namespace {

using input_tests::SurfaceFixture;
using Mirthwell::Input::CanvasInput;
using Mirthwell::Input::PointerState;
using Mirthwell::Input::TapHoldControl;
using Mirthwell::Input::UpdateMode;
using Strings = std::vector<std::string>;

class CanvasInputTest : public ::testing::Test, public SurfaceFixture {};

TEST_F(CanvasInputTest, TapReleasedBeforeAnyPollGivesDownThenUp) {
  surface.BindControl(Recorder());
  Press(10, 20);
  Release(30, 40);
  Frame();
  // Up carries the press position, not the release point (30, 40), because no drag moved the
  // touch. The frame afterwards adds no report.
  EXPECT_EQ(reports, (Strings{"Down (10, 20)", "Up (10, 20)"}));
  EXPECT_EQ(surface.CurrentState(), PointerState::Up);
}

TEST_F(CanvasInputTest, StillPressHoldsOnEveryPollOfItsMode) {
  surface.BindControl(Recorder());
  Press(10, 20);
  for (int i = 0; i < 3; ++i)
    Frame();
  Release(10, 20);
  EXPECT_EQ(reports, (Strings{"Down (10, 20)", "Hold (10, 20)", "Hold (10, 20)", "Hold (10, 20)",
                              "Up (10, 20)"}));

  // Physics-step polling: one Hold per fixed step, none from the frames themselves.
  reports.clear();
  // Switched between touches, with the earlier reports cleared, so the count below belongs to the
  // new mode alone.
  surface.updateMode = UpdateMode::PhysicsStep;
  Press(1, 1);
  int steps = 0;
  // Counts the physics steps that really ran, so the test doesn't depend on the length of the
  // fixed step.
  struct StepCounter : engine::Component {
    int* steps;
    explicit StepCounter(int* s) : steps(s) {}
    void OnPhysicsStep() override { ++*steps; }
  };
  object.AddComponent<StepCounter>(&steps);
  for (int i = 0; i < 10; ++i)
    Frame();
  Release(1, 1);
  ASSERT_GT(steps, 0);
  ASSERT_LT(steps, 10);  // fewer steps than frames, so a per-frame poll would show
  EXPECT_EQ(std::count(reports.begin(), reports.end(), "Hold (1, 1)"), steps);
  // The 2 are the Down and the Up around the Holds, so nothing else was reported.
  EXPECT_EQ(reports.size(), static_cast<std::size_t>(steps) + 2);
}

TEST_F(CanvasInputTest, DragMovesAreReportedOnceAndUpKeepsTheLastDragPosition) {
  glm::vec2 moveSeen{0.0f};
  surface.BindControl(Recorder());
  surface.BindControl(std::make_shared<TapHoldControl>([&](glm::vec2, PointerState s) {
    if (s == PointerState::Drag)
      moveSeen = surface.CurrentPosition() - surface.PreviousPosition();
  }));
  Press(100, 100);
  Drag(130, 90);
  EXPECT_EQ(moveSeen, glm::vec2(30, -10));
  EXPECT_EQ(surface.PreviousPosition(), surface.CurrentPosition());
  Frame();
  Release(500, 500);
  EXPECT_EQ(reports,
            (Strings{"Down (100, 100)", "Drag (130, 90)", "Hold (130, 90)", "Up (130, 90)"}));
  EXPECT_EQ(surface.StartPosition(), glm::vec2(100, 100));
  ASSERT_NE(surface.PointerMetaData(), nullptr);
  // The release point is found only in the pointer data; the surface's own position stays at the
  // last drag, (130, 90).
  EXPECT_EQ(surface.PointerMetaData()->position, glm::vec2(500, 500));
}

// The last argument is the pointer id. Finger 2 lands while finger 1 owns the touch, and it stays
// ignored even after finger 1 lifts: it doesn't inherit the touch, and has to press again.
TEST_F(CanvasInputTest, SecondFingerIsIgnoredThroughout) {
  surface.BindControl(Recorder());
  Press(10, 10, 1);
  Press(50, 50, 2);
  Drag(60, 60, 2);
  Release(10, 10, 1);
  Drag(70, 70, 2);
  Release(70, 70, 2);
  Frame();
  EXPECT_EQ(reports, (Strings{"Down (10, 10)", "Up (10, 10)"}));
  // A release without a press, and moves with nothing pressed, are ignored too.
  Release(1, 1, 1);
  Drag(1, 1, 1);
  EXPECT_EQ(reports.size(), 2u);
  // The next press of any pointer starts a new touch.
  Press(80, 80, 2);
  EXPECT_EQ(reports.back(), "Down (80, 80)");
}

TEST_F(CanvasInputTest, DisablingWhilePressedDeliversUpOncePerControlAndLeavesNone) {
  surface.BindControl(Recorder("a"));
  surface.BindControl(Recorder("b"));
  object.SetActive(false);  // nothing pressed: nothing delivered
  object.SetActive(true);
  Press(10, 20);
  Drag(15, 25);
  // Disabling stands in for the release: both controls get an Up at the last drag point (15, 25),
  // in binding order, so neither is left believing it is pressed.
  object.SetActive(false);
  EXPECT_EQ(reports, (Strings{"a:Down (10, 20)", "b:Down (10, 20)", "a:Drag (15, 25)",
                              "b:Drag (15, 25)", "a:Up (15, 25)", "b:Up (15, 25)"}));
  EXPECT_EQ(surface.CurrentState(), PointerState::None);
  EXPECT_FALSE(surface.IsPointerDown());
  // Enabled again with the finger still down: that touch stays forgotten.
  object.SetActive(true);
  reports.clear();
  Frame();
  Drag(40, 40);
  Release(40, 40);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(surface.TouchControls().size(), 2u);
}

TEST_F(CanvasInputTest, DiscardCurrentTouchSilencesTheRestOfTheTouch) {
  surface.BindControl(Recorder());
  Press(10, 20);
  // Unlike disabling the surface, a discard sends no Up, so a control that saw the Down gets no
  // end to it.
  surface.DiscardCurrentTouch();
  Frame();
  Drag(30, 30);
  Release(30, 30);
  Frame();
  EXPECT_EQ(reports, (Strings{"Down (10, 20)"}));
  EXPECT_EQ(surface.CurrentState(), PointerState::None);
  EXPECT_EQ(surface.PointerID(), -1);
  Press(5, 5, 3);
  EXPECT_EQ(reports.back(), "Down (5, 5)");
}

// The discarding control is bound first, so it runs before the recorder in the same poll. The
// recorder is still called, but with the state None in place of Hold, and the second frame brings
// nothing more.
TEST_F(CanvasInputTest, DiscardDuringAPollSilencesTheLaterControlsOfThatPoll) {
  surface.BindControl(std::make_shared<TapHoldControl>([&](glm::vec2, PointerState s) {
    if (s == PointerState::Hold)
      surface.DiscardCurrentTouch();
  }));
  surface.BindControl(Recorder());
  Press(10, 20);
  Frame();
  Frame();
  EXPECT_EQ(reports, (Strings{"Down (10, 20)", "None (10, 20)"}));
}

// Adds nothing but a type of its own, to tell an exact type match from a match that accepts
// subclasses.
class TapHoldChild : public TapHoldControl {
 public:
  using TapHoldControl::TapHoldControl;
};

TEST_F(CanvasInputTest, RegistryKeepsOrderDuplicatesAndExactTypes) {
  auto a = Recorder("a");
  auto child = std::make_shared<TapHoldChild>([&](glm::vec2 v, PointerState s) {
    reports.push_back("child:" + input_tests::Report(s, v));
  });
  auto b = Recorder("b");
  surface.BindControl(child);
  surface.BindControl(a);
  surface.BindControl(b);
  surface.BindControl(a);
  Press(1, 2);
  EXPECT_EQ(reports,
            (Strings{"child:Down (1, 2)", "a:Down (1, 2)", "b:Down (1, 2)", "a:Down (1, 2)"}));

  // Only the first control of exactly that type goes; the subclass stays.
  surface.UnbindControlOfType<TapHoldControl>();
  ASSERT_EQ(surface.TouchControls().size(), 3u);
  EXPECT_EQ(surface.TouchControls()[0], child);
  EXPECT_EQ(surface.TouchControls()[1], b);
  EXPECT_EQ(surface.TouchControls()[2], a);
  surface.UnbindControlOfType<Mirthwell::Input::JoystickControl>();  // none bound: no change
  surface.UnbindControl(*child);
  // The second call finds nothing to remove and must leave b and a alone.
  surface.UnbindControl(*child);
  EXPECT_EQ(surface.TouchControls(),
            (std::vector<std::shared_ptr<Mirthwell::Input::ITouchControl<>>>{b, a}));
  surface.UnbindAllControls();
  EXPECT_TRUE(surface.TouchControls().empty());
}

// The first control binds `extra` on each state but Up. Press, Drag and the poll therefore each
// add one more binding and cut their walk short; the release changes nothing, so it reaches the
// whole list, ending with the last `extra`.
TEST_F(CanvasInputTest, RebindingDuringADeliveryStopsTheWalkAndRaisesAnError) {
  auto extra = Recorder("extra");
  surface.BindControl(std::make_shared<TapHoldControl>([&](glm::vec2, PointerState s) {
    if (s != PointerState::Up)
      surface.BindControl(extra);
  }));
  surface.BindControl(Recorder("after"));
  EXPECT_THROW(Press(10, 10), Mirthwell::Input::ControlsChangedDuringDelivery);
  EXPECT_TRUE(reports.empty());  // the control after the rebinding one was not invoked
  // The press itself was taken: the touch goes on consistently.
  EXPECT_TRUE(surface.IsPointerDown());
  EXPECT_THROW(Drag(20, 20), Mirthwell::Input::ControlsChangedDuringDelivery);
  EXPECT_EQ(surface.PreviousPosition(), glm::vec2(20, 20));
  // A poll run by the engine reports it in the log instead of throwing through the frame.
  engine::LogCapture log;
  Frame();
  EXPECT_EQ(log.Count("bound or unbound controls"), 1);
  Release(20, 20);
  EXPECT_EQ(reports.back(), "extra:Up (20, 20)");
}

TEST_F(CanvasInputTest, LatestSurfaceIsInstanceAndAnyDestroyedOneClearsIt) {
  EXPECT_EQ(CanvasInput::Instance(), &surface);
  engine::SceneObject& second = scene.CreateObject("Second");
  auto& newer = second.AddComponent<CanvasInput>();
  EXPECT_EQ(CanvasInput::Instance(), &newer);
  // Destroys the older surface, which is no longer the instance. Instance becomes null all the
  // same, although `newer` is still alive, so callers must be ready for null while a surface
  // exists.
  scene.Destroy(object);
  Frame();
  EXPECT_EQ(CanvasInput::Instance(), nullptr);
}

TEST_F(CanvasInputTest, PanelSizeIsTheScreenAtCreationAndTapHoldValueTheScreenNow) {
  struct Probe : CanvasInput {
    glm::vec2 TapHold() const { return GetTapHoldValue(); }
  };
  engine::Screen::SetSize(1000, 2000);
  auto& probe = scene.CreateObject("Probe").AddComponent<Probe>();
  engine::Screen::SetSize(500, 400);
  probe.PointerPressed({engine::PointerEvent::Kind::Down, 0, {250, 100}});
  EXPECT_EQ(probe.PanelWidth(), 1000.0f);
  EXPECT_EQ(probe.PanelHeight(), 2000.0f);
  // 250 / 500 = 0.5 and 100 / 400 = 0.25, from the current screen; the stored panel size would
  // have given (0.25, 0.05).
  EXPECT_EQ(probe.TapHold(), glm::vec2(0.5f, 0.25f));
  engine::Screen::SetSize(1080, 1920);
}

}  // namespace
