#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "game/registration_list.h"

namespace {

using engine::PointerEvent;

// Shared by the listeners and the tests, since a component made by the scene loader cannot be
// handed a log of its own.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// A scene-file target for notifications.
class Listener : public engine::Component {
 public:
  void Clicked() { Calls().push_back(gameObject().name() + ".Clicked"); }
  void Changed(bool on) {
    Calls().push_back(gameObject().name() + ".Changed(" + (on ? "true" : "false") + ")");
  }
  // Takes a float, which a toggle does not pass, so wiring a toggle to it has to fail at load.
  void Scaled(float) {}
  // Switches its own object off and on again, as a panel's "show again" might.
  void Blink() {
    // Logged before the switching, so the entry stands even though the nested call that the
    // switching sets off is cut.
    Calls().push_back(gameObject().name() + ".Blink");
    gameObject().SetActive(false);
    gameObject().SetActive(true);
  }
};

void RegisterListener() {
  // The registry is global and SetUp runs before every test, so the type must be added just once
  // per process.
  static bool done = false;
  if (done)
    return;
  done = true;
  engine::Registry::Global()
      .Add<Listener>("TestListener")
      .Method("Clicked", &Listener::Clicked)
      .Method("Changed", &Listener::Changed)
      .Method("Scaled", &Listener::Scaled)
      .Method("Blink", &Listener::Blink);
}

// Both wirings are pasted in as raw JSON values, so a test can also pass a malformed one. On a
// 1080 x 1920 screen the button covers (0, 0) to (100, 100) and the toggle (980, 1820) to (1080,
// 1920).
std::string SceneWith(const std::string& buttonWiring, const std::string& toggleWiring) {
  return R"({"objects": [
    {"name": "L", "components": [{"type": "TestListener"}]},
    {"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "Button", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
         "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100]}, {"type": "Image"},
         {"type": "Button", "onClick": )" +
         buttonWiring + R"(}]},
      {"name": "Toggle", "components": [{"type": "RectTransform", "anchorMin": [1, 1],
         "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [100, 100]}, {"type": "Image"},
         {"type": "Toggle", "isOn": false, "graphic": "@C/Toggle/Check", "onValueChanged": )" +
         toggleWiring + R"(}],
       "children": [{"name": "Check", "components": [{"type": "RectTransform"},
         {"type": "Image", "raycastTarget": false}]}]}
    ]}]})";
}

class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mirthwell::RegisterGameTypes();
    RegisterListener();
    Calls().clear();
  }

  void Start(const std::string& buttonWiring, const std::string& toggleWiring) {
    scene = engine::LoadSceneFromText(SceneWith(buttonWiring, toggleWiring), "ui.json");
    scene->Awake();
    Frame({});
  }
  // All the events are queued first and handled in one frame; an empty list just lets a frame
  // pass.
  void Frame(std::initializer_list<PointerEvent> events) {
    for (const PointerEvent& e : events)
      engine::Input::QueuePointer(e);
    engine::PlayFrame(*scene, 1.0f / 60.0f);
  }
  // Press and release fall in separate frames, so the pressed state has to last from one to the
  // next.
  void Tap(glm::vec2 down, glm::vec2 up) {
    Frame({{PointerEvent::Kind::Down, 0, down}});
    Frame({{PointerEvent::Kind::Up, 0, up}});
  }
  engine::Toggle& Toggle() { return *scene->Find("C/Toggle")->GetComponent<engine::Toggle>(); }
  bool CheckShown() {
    return scene->Find("C/Toggle/Check")->GetComponent<engine::Image>()->enabled();
  }
  using Strings = std::vector<std::string>;
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(NotificationTest, ButtonClicksOnlyWhenReleasedOverItself) {
  Start(
      R"([{"target": "@L", "method": "Clicked"}, {"target": "@L:TestListener", "method": "Clicked"}])",
      "[]");
  Tap({50, 50}, {60, 60});
  // Both target forms reach the same component, so one tap calls it twice. The release at (60, 60)
  // is still inside the button, so a small slide counts as a click.
  EXPECT_EQ(Calls(), (Strings{"L.Clicked", "L.Clicked"}));
  // The dump lists L, C, then the button, whose third component is the Button. Its second entry
  // must come back just as it was wired, component name included.
  EXPECT_TRUE(engine::Json::parse(R"([{"target": "@L:TestListener", "method": "Clicked"}])")[0] ==
              engine::DumpScene(*scene)["objects"][2]["components"][2]["fields"]["onClick"][1]);
  Calls().clear();
  Tap({50, 50}, {500, 500});  // slid off: cancelled
  scene->Find("C/Button")->GetComponent<engine::Button>()->interactable = false;
  // Pressed and released in place, so only the interactable flag can hold this click back.
  Tap({50, 50}, {50, 50});
  EXPECT_TRUE(Calls().empty());
}

TEST_F(NotificationTest, ToggleFlipsNotifiesWithItsStateAndShowsItsCheckMark) {
  Start("[]", R"([{"target": "@L", "method": "Changed"}, {"target": "@L", "method": "Clicked"}])");
  EXPECT_FALSE(CheckShown());  // loaded off, without a notification
  EXPECT_TRUE(Calls().empty());
  // Inside the toggle's corner square.
  Tap({1050, 1890}, {1050, 1890});
  EXPECT_TRUE(Toggle().isOn());
  EXPECT_TRUE(CheckShown());
  Toggle().SetIsOn(true);  // no change, no notification
  Toggle().SetIsOn(false);
  Toggle().SetIsOnWithoutNotify(true);
  // Two changes notify, the tap and the switch to off, and each calls both entries in wiring
  // order. Clicked takes no argument, yet a toggle may call it.
  EXPECT_EQ(Calls(), (Strings{"L.Changed(true)", "L.Clicked", "L.Changed(false)", "L.Clicked"}));
  EXPECT_TRUE(CheckShown());
}

TEST_F(NotificationTest, TargetDestroyedAfterLoadingIsSkipped) {
  Start(R"([{"target": "@L", "method": "Clicked"}])", "[]");
  scene->Destroy(*scene->Find("L"));
  Frame({});
  // Pressed directly, so the empty log is down to the dead target and not to a tap that landed
  // elsewhere.
  scene->Find("C/Button")->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(Calls().empty());
}

// A notification that ends up calling a method still running from an earlier notification is
// cut there, with one warning, instead of recursing until the stack overflows. (The first press
// is the player's, not a notification's, so each loop runs once round before it is cut.)
TEST_F(NotificationTest, NotificationThatCallsItselfAgainIsSkippedOnce) {
  struct Case {
    const char* name;
    std::string extraObjects;
    std::string buttonWiring;
    std::string start;  // object whose button is pressed; empty: the enable notifier starts it
    Strings calls;
  };
  // With two buttons, the test presses Button (first entry), which presses B2 (second), which
  // presses Button again (third); that one's call to B2 is cut because B2's press is still
  // running. With one button, the second round's call is cut. Blink enables its own object while
  // running, so the nested Blink is cut after one entry.
  const Case cases[] = {
      {"ButtonPressesItself",
       "",
       R"([{"target": "@L", "method": "Clicked"}, {"target": "@C/Button", "method": "Press"}])",
       "C/Button",
       {"L.Clicked", "L.Clicked"}},
      {"TwoButtonsPressEachOther",
       R"(, {"name": "B2", "components": [{"type": "Button", "onClick": [
            {"target": "@L", "method": "Clicked"}, {"target": "@C/Button", "method": "Press"}]}]})",
       R"([{"target": "@L", "method": "Clicked"}, {"target": "@B2", "method": "Press"}])",
       "C/Button",
       {"L.Clicked", "L.Clicked", "L.Clicked"}},
      {"EnableNotifierReenablesItsObject",
       R"(, {"name": "N", "active": false, "components": [{"type": "TestListener"},
            {"type": "EnableNotifier", "onEnable": [{"target": "@N", "method": "Blink"}]}]})",
       "[]",
       "",
       {"N.Blink"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls().clear();
    std::string text = SceneWith(c.buttonWiring, "[]");
    // The last "]}" closes the list of objects, so the extra ones join its end; that is why their
    // text starts with a comma.
    text.insert(text.rfind("]}"), c.extraObjects);
    engine::LogCapture log;
    scene = engine::LoadSceneFromText(text, "ui.json");
    scene->Awake();
    Frame({});
    // N loads inactive, so its notifier first fires here, inside the log capture.
    if (c.start.empty())
      scene->Find("N")->SetActive(true);
    else
      scene->Find(c.start)->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(log.Count("is already running"), 1);
    // The guard lets go once the calls return: the next press runs the same way again.
    if (!c.start.empty()) {
      // The warning count was taken above, so the second cut does not disturb it.
      Calls().clear();
      scene->Find(c.start)->GetComponent<engine::Button>()->Press();
      EXPECT_EQ(Calls(), c.calls);
    }
  }
}

TEST_F(NotificationTest, BadWiringIsRefusedAtLoadNamingTheField) {
  struct Case {
    std::string button, toggle;
    const char* field;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"target": "@L", "method": "Nope"}])", "[]", "Button.onClick", "no method \"Nope\""},
      {R"([{"target": "@Missing", "method": "Clicked"}])", "[]", "Button.onClick", "Missing"},
      {R"([{"target": "@L:Image", "method": "Clicked"}])", "[]", "Button.onClick", "Image"},
      {R"([{"target": "@L"}])", "[]", "Button.onClick", "\"method\""},
      {R"([{"target": "@L", "method": "Clicked", "extra": 1}])", "[]", "Button.onClick", "extra"},
      {R"({"target": "@L", "method": "Clicked"})", "[]", "Button.onClick", "list"},
      // A click passes no argument; a toggle passes a bool and nothing else.
      {R"([{"target": "@L", "method": "Changed"}])", "[]", "Button.onClick", "does not pass"},
      {"[]", R"([{"target": "@L", "method": "Scaled"}])", "Toggle.onValueChanged", "bool"},
  };
  for (const Case& c : cases) {
    try {
      engine::LoadSceneFromText(SceneWith(c.button, c.toggle), "ui.json");
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.button << " " << c.toggle;
    } catch (const engine::SceneError& e) {
      const std::string what = e.what();
      // The message has to lead to the mistake: the file, the component's field and the offending
      // detail.
      EXPECT_NE(what.find("ui.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

}  // namespace
