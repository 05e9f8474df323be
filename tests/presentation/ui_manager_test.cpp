#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/game_event_system.h"
#include "game/registration_list.h"
#include "presentation/ui_manager.h"
#include "support/services_support.h"

namespace {

using Panels = std::vector<std::string>;

// The canvas lists inputCanvas before mainMenu, yet the tests expect ShownPanels to name mainMenu
// first, so its order is not that of the children. The indicator's y of 37 is there to show that
// progress moves x alone.
const char* kUiScene = R"({"objects": [
  {"name": "Bus", "components": [{"type": "GameEventSystem"}]},
  {"name": "UI", "components": [{"type": "UIManager",
    "mainMenu": "@Canvas/mainMenu", "inputCanvas": "@Canvas/inputCanvas",
    "hudMenu": "@Canvas/hudMenu", "gameWinMenu": "@Canvas/gameWinMenu",
    "gameLoseMenu": "@Canvas/gameLoseMenu", "worldCanvas": "@World",
    "mainMenuUI": {"levelText": "@Canvas/mainMenu/Level:Text",
                   "vibrations": "@Canvas/mainMenu/Vibrations:Toggle"},
    "hudUI": {"playerIndicator": "@Canvas/hudMenu/Indicator:RectTransform",
              "playerIndicatorMinMaxX": [-200, 200]}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "inputCanvas"},
    {"name": "mainMenu", "children": [
      {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Vibrations", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Toggle", "onValueChanged": [{"target": "@UI", "method": "UpdateVibrations"}]}]}]},
    {"name": "hudMenu", "children": [
      {"name": "Indicator", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 37]}]}]},
    {"name": "gameWinMenu"},
    {"name": "gameLoseMenu"}]},
  {"name": "World"}]})";

class UIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Mirthwell::RegisterGameTypes(); }
  // Loads the scene over the settings file as it stands.
  void Load() {
    services.settings();
    scene = engine::LoadSceneFromText(kUiScene, "ui.json");
    scene->Awake();
    ui = UIManager::Instance();
    toggle = scene->Find("Canvas/mainMenu/Vibrations")->GetComponent<engine::Toggle>();
  }
  void Frame(float dt = 0.02f) { engine::PlayFrame(*scene, dt); }
  // Frames of `dt` until `seconds` of game time have passed since load.
  void RunUntil(double seconds, float dt = 0.02f) {
    while (engine::Time::Now() + dt < seconds + 1e-6)
      Frame(dt);
  }

  test_support::Services services;
  std::unique_ptr<engine::Scene> scene;
  UIManager* ui = nullptr;
  engine::Toggle* toggle = nullptr;
};

// A missing preference counts as on, and so does a nonzero value such as 5; 0 is off. The panel
// state, the manager, the toggle and the haptics service must all agree after Awake alone, without
// a frame.
TEST_F(UIManagerTest, StartsOnTheMainMenuWithTheStoredVibrationPreference) {
  struct Case {
    const char* file;
    bool on;
  } cases[] = {
      {"{}", true},
      {R"({"haptic": 5})", true},
      {R"({"haptic": 0})", false},
  };
  for (const Case& c : cases) {
    test_support::Services fresh;
    fresh.WriteSettings(c.file);
    fresh.settings();
    auto s = engine::LoadSceneFromText(kUiScene, "ui.json");
    s->Awake();
    UIManager* m = UIManager::Instance();
    EXPECT_EQ(m->ShownPanels(), (Panels{"mainMenu", "inputCanvas"})) << c.file;
    EXPECT_EQ(m->EnableVibrations(), c.on) << c.file;
    EXPECT_EQ(s->Find("Canvas/mainMenu/Vibrations")->GetComponent<engine::Toggle>()->isOn(), c.on);
    EXPECT_EQ(fresh.haptics.enabled(), c.on) << c.file;
  }
}

TEST_F(UIManagerTest, SwitchingVibrationsOffIsStoredAtOnceAndSilencesPulses) {
  Load();
  toggle->SetIsOn(false);
  EXPECT_FALSE(ui->EnableVibrations());
  // The fallback of -1 is neither stored value, so a key that was never written cannot pass as
  // off.
  EXPECT_EQ(services.StoredInt("haptic", -1), 0);  // flushed, not just in memory
  services.haptics.Play(engine::HapticPreset::RigidImpact);
  EXPECT_TRUE(services.haptics.Take().empty());

  // The next run starts with the toggle off.
  scene.reset();
  Load();
  EXPECT_FALSE(toggle->isOn());
  toggle->SetIsOn(true);
  EXPECT_EQ(services.StoredInt("haptic", -1), 1);
}

// Progress maps linearly onto -200 to 200, so 0.25 gives -200 + 0.25 x 400 = -100. Values outside
// 0 to 1 stop at the ends, while a negative level is printed as it is.
TEST_F(UIManagerTest, LevelLabelAndProgressIndicator) {
  Load();
  ui->SetLevel(12);
  EXPECT_EQ(scene->Find("Canvas/mainMenu/Level")->GetComponent<engine::Text>()->text, "LEVEL 12");
  ui->SetLevel(-3);
  EXPECT_EQ(scene->Find("Canvas/mainMenu/Level")->GetComponent<engine::Text>()->text, "LEVEL -3");

  auto* indicator = scene->Find("Canvas/hudMenu/Indicator")->GetComponent<engine::RectTransform>();
  struct Case {
    float progress;
    float x;
  } cases[] = {{0, -200}, {0.25f, -100}, {1, 200}, {1.5f, 200}, {-1, -200}};
  for (const Case& c : cases) {
    ui->SetProgress(c.progress);
    EXPECT_FLOAT_EQ(indicator->anchoredPosition.x, c.x) << c.progress;
    EXPECT_FLOAT_EQ(indicator->anchoredPosition.y, 37) << c.progress;
  }
}

TEST_F(UIManagerTest, FinishPanelFollowsTheFinishEventAfterTheDelay) {
  struct Case {
    const char* event;
    const char* panel;
  } cases[] = {{"GameWin", "gameWinMenu"}, {"GameLose", "gameLoseMenu"}};
  for (const Case& c : cases) {
    Load();
    Mirthwell::GameEventSystem::TriggerEvent("GameStart");
    EXPECT_EQ(ui->ShownPanels(), (Panels{"inputCanvas", "hudMenu"}));
    Frame();
    Mirthwell::GameEventSystem::TriggerEvent(c.event);
    const double finishedAt = engine::Time::Now();
    RunUntil(finishedAt + 0.98);
    EXPECT_EQ(ui->ShownPanels(), (Panels{"inputCanvas", "hudMenu"})) << c.event;
    Frame();
    Frame();
    EXPECT_EQ(ui->ShownPanels(), (Panels{c.panel})) << c.event;
    scene.reset();
  }
}

// Even with no delay the event itself must not swap the panels: the HUD is still up right after
// GameWin, and the change comes with the next frame.
TEST_F(UIManagerTest, AZeroDelayShowsThePanelOnlyWhenSequencesNextResume) {
  Load();
  ui->finishDelay = 0;
  Mirthwell::GameEventSystem::TriggerEvent("GameStart");
  Mirthwell::GameEventSystem::TriggerEvent("GameWin");
  EXPECT_EQ(ui->ShownPanels(), (Panels{"inputCanvas", "hudMenu"}));
  Frame();
  EXPECT_EQ(ui->ShownPanels(), (Panels{"gameWinMenu"}));
}

// The message only raises a request that can be read back; the scene stays loaded and usable after
// the call.
TEST_F(UIManagerTest, ReloadSceneAsksForAReloadAfterTheFrame) {
  Load();
  EXPECT_FALSE(scene->ReloadRequested());
  scene->Find("UI")->SendMessage("ReloadScene");
  EXPECT_TRUE(scene->ReloadRequested());
}

// Each row edits a fresh copy of the scene text and expects the load error to mention the given
// fragment. The misspelt levelTxt must be reported as an unknown key, and a range with one number
// instead of two is refused under its field's name.
TEST(UIManagerFile, PanelsAndWidgetsAreRequired) {
  Mirthwell::RegisterGameTypes();
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {R"("hudMenu": "@Canvas/hudMenu",)", "", "hudMenu"},
      {R"("levelText": "@Canvas/mainMenu/Level:Text",)", "", "mainMenuUI"},
      {R"("levelText")", R"("levelTxt")", "levelTxt: unknown key"},
      {R"([-200, 200])", R"([-200])", "playerIndicatorMinMaxX"},
  };
  for (const Case& c : cases) {
    std::string text = kUiScene;
    // The text in "from" must match the scene exactly, spaces included; if it is not found,
    // replace throws std::out_of_range and the test fails.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    try {
      engine::LoadSceneFromText(text, "ui.json");
      // Unlike FAIL, this records the failure without leaving the test, so the remaining rows
      // still run.
      ADD_FAILURE() << "loaded without " << c.from;
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
