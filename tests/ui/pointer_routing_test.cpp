#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/i_drag_handler.h"
#include "engine/ui/i_pointer_down_handler.h"
#include "engine/ui/i_pointer_up_handler.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_router.h"
#include "game/registration_list.h"

namespace {

using engine::PointerEvent;

// Kept for the whole process, so SetUp empties it before each test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Writes "<object>.down@x,y" and the like for every pointer event it takes.
class PressRecorder : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IDragHandler,
                      public engine::IPointerUpHandler {
 public:
  void OnPointerDown(const PointerEvent& e) override { Record("down", e); }
  void OnDrag(const PointerEvent& e) override { Record("drag", e); }
  void OnPointerUp(const PointerEvent& e) override { Record("up", e); }

 private:
  // Positions are cut to whole pixels to keep the entries short; the tests use whole coordinates,
  // so nothing is lost.
  void Record(const char* what, const PointerEvent& e) {
    Calls().push_back(gameObject().name() + "." + what + "@" +
                      std::to_string(static_cast<int>(e.position.x)) + "," +
                      std::to_string(static_cast<int>(e.position.y)));
  }
};

// Two screen canvases. "Low" (order 0) holds a full-screen back panel and, on top of it, a
// left half; "High" (order 1) holds a small box in the lower-left corner with a label over it.
constexpr const char* kScene = R"({"objects": [
  {"name": "Low", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
       "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]},
    {"name": "Left", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
       "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}, {"type": "Image"}],
     "children": [{"name": "Deco", "components": [{"type": "RectTransform",
       "anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]}
  ]},
  {"name": "High", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
    {"name": "Box", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
       "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200]}, {"type": "Image"}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform",
       "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "hi"}]}]}
  ]}
]})";

class PointerRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mirthwell::RegisterGameTypes();
    Calls().clear();
    scene = engine::LoadSceneFromText(kScene, "routing.json");
    for (const char* path : {"Low/Back", "Low/Left", "High/Box"})
      scene->Find(path)->AddComponent<PressRecorder>();
    scene->Awake();
  }

  // Events keep their order within the frame, so a whole press and release may share one call.
  void Frame(std::initializer_list<PointerEvent> events) {
    for (const PointerEvent& e : events)
      engine::Input::QueuePointer(e);
    engine::PlayFrame(*scene, 1.0f / 60.0f);
  }
  static PointerEvent Down(float x, float y, int id = 0) {
    return {PointerEvent::Kind::Down, id, {x, y}};
  }
  static PointerEvent Drag(float x, float y, int id = 0) {
    return {PointerEvent::Kind::Drag, id, {x, y}};
  }
  static PointerEvent Up(float x, float y, int id = 0) {
    return {PointerEvent::Kind::Up, id, {x, y}};
  }
  using Strings = std::vector<std::string>;
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(PointerRoutingTest, PressGoesToTheTopmostTarget) {
  struct Case {
    glm::vec2 at;
    const char* expected;
  };
  // At 1080 x 1920, Left covers x below 540, Deco the upper half of Left from y = 960, and Box the
  // corner up to (200, 200). So (300, 400) is on Left alone, and (300, 1500) is on Deco.
  const Case cases[] = {
      {{800, 1000}, "Back.down@800,1000"},  // only the back panel
      {{300, 400}, "Left.down@300,400"},    // a later sibling draws over an earlier one
      // A child image without a handler hands the press up to its parent.
      {{300, 1500}, "Left.down@300,1500"},
      // The higher canvas wins; the label on it catches nothing.
      {{100, 100}, "Box.down@100,100"},
  };
  int id = 0;
  for (const Case& c : cases) {
    Calls().clear();
    Frame({Down(c.at.x, c.at.y, id), Up(c.at.x, c.at.y, id)});
    // Stops the test here, because front() on an empty log is undefined.
    ASSERT_FALSE(Calls().empty()) << c.expected;
    // The release is logged as well, so only the first entry tells where the press went.
    EXPECT_EQ(Calls().front(), c.expected);
    ++id;
  }
}

TEST_F(PointerRoutingTest, DragsAndReleaseFollowThePressWhereverThePointerGoes) {
  Frame({Down(100, 100)});
  // Both points are far outside the 200 x 200 box, which still gets the drags.
  Frame({Drag(900, 1800), Drag(950, 50)});
  Frame({Up(1000, 1000)});
  EXPECT_EQ(Calls(), (Strings{"Box.down@100,100", "Box.drag@900,1800", "Box.drag@950,50",
                              "Box.up@1000,1000"}));
  // Each pointer keeps its own target, and the router forgets a pointer once released.
  Calls().clear();
  Frame({Down(800, 1000, 3), Down(300, 400, 4), Drag(10, 10, 3), Up(20, 20, 4)});
  // Pointer 4 was released in the frame before, so its drag is dropped, while pointer 3 is still
  // held and its release reaches Back.
  Frame({Drag(30, 30, 4), Up(40, 40, 3)});
  EXPECT_EQ(Calls(), (Strings{"Back.down@800,1000", "Left.down@300,400", "Back.drag@10,10",
                              "Left.up@20,20", "Back.up@40,40"}));
}

TEST_F(PointerRoutingTest, PressOfAPointerStillHeldEndsItsLostTouchFirst) {
  Frame({Down(100, 100)});
  // The same pointer goes down again with no release in between. Box first gets an up at the new
  // position, so it is not left pressed, and only then does Back get its down.
  Frame({Down(800, 1000)});
  Frame({Up(800, 1000)});
  EXPECT_EQ(Calls(), (Strings{"Box.down@100,100", "Box.up@800,1000", "Back.down@800,1000",
                              "Back.up@800,1000"}));
}

TEST_F(PointerRoutingTest, HiddenPanelsAndSwitchedOffTargetsTakeNothing) {
  // With Box gone, the press at (100, 100) falls through to Left on the lower canvas.
  scene->Find("High/Box")->SetActive(false);
  Frame({Down(100, 100), Up(100, 100)});
  scene->Find("Low/Left")->GetComponent<engine::Image>()->raycastTarget = false;
  // Deco covers (300, 1500) too and hands presses up to Left, so it must be off as well before
  // Back can be reached.
  scene->Find("Low/Left/Deco")->GetComponent<engine::Image>()->SetEnabled(false);
  Frame({Down(300, 1500, 1), Up(300, 1500, 1)});
  // Both canvases now have nothing to hit, so the third press adds no entry.
  scene->Find("Low")->SetActive(false);
  Frame({Down(800, 1000, 2), Up(800, 1000, 2)});
  EXPECT_EQ(Calls(), (Strings{"Left.down@100,100", "Left.up@100,100", "Back.down@300,1500",
                              "Back.up@300,1500"}));
}

TEST_F(PointerRoutingTest, PressTargetHiddenBeforeReleaseHearsNoMore) {
  Frame({Down(300, 400)});
  scene->Find("Low/Left")->SetActive(false);
  // Neither event is passed on to Back, which now lies uncovered at that point: a press never
  // changes its target.
  Frame({Drag(310, 400), Up(310, 400)});
  EXPECT_EQ(Calls(), (Strings{"Left.down@300,400"}));
  // The next press starts afresh.
  Frame({Down(800, 1000), Up(800, 1000)});
  EXPECT_EQ(Calls().back(), "Back.up@800,1000");
}

TEST_F(PointerRoutingTest, PolledStateFollowsThePrimaryPointer) {
  using engine::Input;
  struct Step {
    std::vector<PointerEvent> events;
    bool held, pressed, released;
    glm::vec2 position;
  };
  // Pointer 5 goes down first and so becomes the primary one; once it is released, pointer 0 can
  // take its place. The pressed and released flags last a single frame, while the position stays
  // at the last point seen, as the final step shows.
  const Step steps[] = {
      {{}, false, false, false, {0, 0}},
      {{Down(10, 20, 5)}, true, true, false, {10, 20}},
      // A second finger neither takes over nor moves the primary one.
      {{Down(500, 500, 6), Drag(600, 600, 6), Drag(15, 25, 5)}, true, false, false, {15, 25}},
      {{}, true, false, false, {15, 25}},
      {{Up(700, 700, 6)}, true, false, false, {15, 25}},
      {{Up(30, 40, 5)}, false, false, true, {30, 40}},
      // Pressed and released within one frame.
      {{Down(1, 2, 0), Up(3, 4, 0)}, false, true, true, {3, 4}},
      {{}, false, false, false, {3, 4}},
  };
  int n = 0;
  for (const Step& s : steps) {
    // A step without events still plays its frame, which is what clears the flags of the one
    // before.
    for (const PointerEvent& e : s.events)
      Input::QueuePointer(e);
    engine::PlayFrame(*scene, 1.0f / 60.0f);
    EXPECT_EQ(Input::PointerHeld(), s.held) << "step " << n;
    EXPECT_EQ(Input::PointerPressedThisFrame(), s.pressed) << "step " << n;
    EXPECT_EQ(Input::PointerReleasedThisFrame(), s.released) << "step " << n;
    EXPECT_EQ(Input::PointerPosition(), s.position) << "step " << n;
    ++n;
  }
  Input::QueueKey("Escape");
  engine::PlayFrame(*scene, 1.0f / 60.0f);
  EXPECT_TRUE(Input::KeyPressedThisFrame("Escape"));
  EXPECT_FALSE(Input::KeyPressedThisFrame("Space"));
  // A key press is reported for one frame only, so a frame without new input ends it.
  engine::PlayFrame(*scene, 1.0f / 60.0f);
  EXPECT_FALSE(Input::KeyPressedThisFrame("Escape"));
}

}  // namespace
