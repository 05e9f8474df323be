#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/image.h"
#include "game/registration_list.h"

namespace {

using engine::PointerEvent;

// A full-screen surface behind everything, the test bench, a finger marker and the event bus.
constexpr const char* kScene = R"({"objects": [
  {"name": "Bus", "components": [{"type": "GameEventSystem"}]},
  {"name": "Tester", "components": [{"type": "InputTest", "canvasInput": "@UI/Surface:CanvasInput"},
                                    {"type": "TouchPointer", "pointHolder": "@UI/Holder",
                                     "pointer": "@UI/Holder/Marker:Image"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Surface", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
       "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 0, 0, 0]},
       {"type": "CanvasInput"}]},
    {"name": "Holder", "children": [{"name": "Marker", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "sizeDelta": [40, 40]}, {"type": "Image", "raycastTarget": false}]}]}
  ]}
]})";

class InputComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mirthwell::RegisterGameTypes();
    scene = engine::LoadSceneFromText(kScene, "bench.json");
    scene->Awake();
  }
  void Frame(std::initializer_list<PointerEvent> events = {}) {
    for (const PointerEvent& e : events)
      engine::Input::QueuePointer(e);
    engine::PlayFrame(*scene, 1.0f / 60.0f);
  }
  engine::Image& Marker() {
    return *scene->Find("UI/Holder/Marker")->GetComponent<engine::Image>();
  }
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(InputComponentsTest, InputTestRaisesGameStartedPerTouchAndLogsHoldsAndDrags) {
  engine::LogCapture log;
  Frame();  // the bench binds its joystick before its first frame
  // Radius 405 px on the 1080-px screen: a drag of 162 px right reads 0.4.
  Frame({{PointerEvent::Kind::Down, 0, {100, 100}}});
  Frame({{PointerEvent::Kind::Drag, 0, {262, 100}}});
  Frame({{PointerEvent::Kind::Up, 0, {262, 100}}});
  // Pressed and released within one frame: the press still raises the event, but no Drag line
  // follows because the pointer is already up when the frame polls.
  Frame({{PointerEvent::Kind::Down, 0, {500, 500}}, {PointerEvent::Kind::Up, 0, {500, 500}}});
  std::vector<std::string> lines;
  for (const auto& l : log.Lines())
    lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "GameStarted Event Called!", "Drag: (0.0, 0.0)",  // press, then its poll
                       "Drag: (0.4, 0.0)", "Drag: (0.4, 0.0)",           // the drag, its poll
                       "GameStarted Event Called!"}));
}

TEST_F(InputComponentsTest, TouchPointerShowsTheMarkerUnderTheHeldPointer) {
  struct Step {
    std::vector<PointerEvent> events;
    bool shown;
  };
  Frame();
  // Switched off by hand, so the first step can only pass if the press itself enables the image.
  Marker().SetEnabled(false);
  const Step steps[] = {
      {{{PointerEvent::Kind::Down, 0, {300, 400}}}, true},
      {{{PointerEvent::Kind::Drag, 0, {310, 420}}}, true},
      {{{PointerEvent::Kind::Up, 0, {310, 420}}}, false},
      {{}, false},
      // Pressed and released in one frame: never shown.
      {{{PointerEvent::Kind::Down, 0, {1, 1}}, {PointerEvent::Kind::Up, 0, {1, 1}}}, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    for (const PointerEvent& e : s.events)
      engine::Input::QueuePointer(e);
    engine::PlayFrame(*scene, 1.0f / 60.0f);
    EXPECT_EQ(Marker().enabled(), s.shown) << "step " << n++;
  }
  // The marker's rectangle sits centred on where the finger last was.
  const glm::vec3 held = scene->Find("UI/Holder")->transform().position();
  // Still the point of the last drag and release; the one-frame tap at (1, 1) did not move the
  // holder.
  EXPECT_EQ(glm::vec2(held), glm::vec2(310, 420));
}

}  // namespace
