// The duel's flow through the real scene: start, win, loss, the arena fitted to the screen and
// the next duel started from the finish panel.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "duel/bot_controller.h"
#include "duel/health_bar.h"
#include "duel/player_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/game_event_system.h"
#include "game/game_manager.h"
#include "game/registration_list.h"
#include "presentation/camera_controller.h"
#include "presentation/ui_manager.h"
#include "support/fresh_context_support.h"
#include "support/services_support.h"

namespace {

using Panels = std::vector<std::string>;
using Strings = std::vector<std::string>;

class DuelFlowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    runner.reset();
    run.reset();
  }

  // Loads the duel over a settings file holding `settings` ("" for none) on a screen of w x h.
  void Load(const std::string& settings = "", int w = 1080, int h = 1920) {
    runner.reset();
    // Each load a new run, as a new start of the program would be.
    run.reset();
    run = std::make_unique<test_support::FreshRun>();
    services.Install();
    Mirthwell::RegisterGameTypes();
    engine::Random::Seed(7);
    engine::Screen::SetSize(w, h);
    if (!settings.empty())
      services.WriteSettings(settings);
    services.settings();
    Mirthwell::GameEventSystem::SetRaiseObserver(
        [this](std::string_view name) { events.emplace_back(name); });
    runner = std::make_unique<engine::SceneRunner>(
        std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json",
        std::vector<engine::FieldOverride>{});
  }
  void Frame() { runner->Frame(1.0f / 60.0f); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  void Press(glm::vec2 at) {
    engine::Input::QueuePointer({engine::PointerEvent::Kind::Down, 0, at});
    Frame();
    engine::Input::QueuePointer({engine::PointerEvent::Kind::Up, 0, at});
    Frame();
  }
  void TapToStart() { Press({540, 900}); }
  glm::vec2 CentreOf(const char* path) {
    glm::vec4 r = Object(path).GetComponent<engine::RectTransform>()->ScreenRect();
    return {r.x + r.z / 2, r.y + r.w / 2};
  }
  engine::SceneObject& Object(const char* path) {
    engine::SceneObject* o = runner->scene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  GameManager& Game() { return *GameManager::Instance(); }
  UIManager& Ui() { return *UIManager::Instance(); }
  std::string LevelLabel() {
    return Object("Canvas/mainMenu/LevelText").GetComponent<engine::Text>()->text;
  }
  bool BarShown(const char* bottle) {
    return PlayerController::Instance() &&
           (std::string(bottle) == "Player" ? PlayerController::Instance()->healthBar
                                            : BotController::Instance()->healthBar)
               ->gameObject()
               .activeInHierarchy();
  }
  std::vector<engine::AnalyticsReport> Reports() { return services.analytics.Sent(); }

  test_support::Services services;
  std::unique_ptr<test_support::FreshRun> run;
  std::unique_ptr<engine::SceneRunner> runner;
  // Names of the raised events in order, accumulated over all loads of one test.
  Strings events;
};

TEST_F(DuelFlowTest, FirstDuelOnAnEmptyStoreStartsAtLevelOne) {
  Load();
  EXPECT_EQ(Game().CurrentLevel(), 1);
  Frame();
  EXPECT_EQ(LevelLabel(), "LEVEL 1");
  // One frame has run by now, and the start of the level is reported once, before any touch.
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].kind, engine::Analytics::kLevelStarted);
  EXPECT_EQ(Reports()[0].level, "1");
  EXPECT_EQ(Ui().ShownPanels(), (Panels{"mainMenu", "inputCanvas"}));
  EXPECT_EQ(engine::Time::TargetFrameRate(), 60);

  Frames(30);  // no touch: nothing starts
  EXPECT_FALSE(Game().HasGameStarted());
  EXPECT_TRUE(events.empty());

  TapToStart();
  EXPECT_TRUE(Game().HasGameStarted());
  EXPECT_EQ(PlayerController::Instance()->Launches(), 1);
  EXPECT_EQ(Ui().ShownPanels(), (Panels{"inputCanvas", "hudMenu"}));
  // Later taps launch again without raising a second GameStart: one launch from the starting tap
  // and three from this loop make the four expected below.
  for (int i = 0; i < 3; ++i) {
    Frames(20);
    TapToStart();
  }
  EXPECT_EQ(events, Strings{"GameStart"});
  EXPECT_EQ(PlayerController::Instance()->Launches(), 4);
}

TEST_F(DuelFlowTest, AFirstReportThatIsNotAPressStartsWithoutLaunching) {
  // The handler is called directly because a queued touch would begin with a Down, which is the
  // one state this test leaves out.
  for (auto state : {Mirthwell::Input::PointerState::Hold, Mirthwell::Input::PointerState::Drag,
                     Mirthwell::Input::PointerState::Up}) {
    events.clear();
    Load();
    Frame();
    PlayerController::Instance()->OnTapHoldControl({100, 100}, state);
    EXPECT_TRUE(Game().HasGameStarted());
    EXPECT_EQ(events, Strings{"GameStart"});
    EXPECT_EQ(PlayerController::Instance()->Launches(), 0);
  }
}

TEST_F(DuelFlowTest, AWinStoresTheNextLevelAtOnceAndShowsOnlyTheWinPanelAfterTheDelay) {
  Load(R"({"level": 7})");
  Frame();
  EXPECT_EQ(LevelLabel(), "LEVEL 7");
  TapToStart();
  // Drops the pulses of the starting tap, so the next Take holds only what the win causes.
  services.haptics.Take();

  BotController::Instance()->ApplyDamage(1000);
  EXPECT_EQ(events, (Strings{"GameStart", "GameWin"}));
  EXPECT_TRUE(Game().HasGameFinished());
  EXPECT_TRUE(Game().PlayerWon());
  // The running duel keeps the level it was started with; only the stored value moves on to 8, and
  // the next load picks it up.
  EXPECT_EQ(Game().CurrentLevel(), 7);
  EXPECT_EQ(services.StoredInt("level", -1), 8);  // on disk once the write is waited for
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[1].kind, engine::Analytics::kLevelFinished);
  EXPECT_EQ(Reports()[1].completed, true);
  EXPECT_EQ(Reports()[1].score, 0);
  EXPECT_EQ(Reports()[1].level, "7");
  EXPECT_TRUE(Object("Effects/dropStarsPart").activeSelf());
  EXPECT_TRUE(Object("Effects/flashStartPart").activeSelf());
  // Killing the bot gives just the end sequence's first pulse. A killed player gives a damage
  // pulse before it, as the loss test shows.
  EXPECT_EQ(services.haptics.Take(),
            std::vector<engine::HapticPreset>{engine::HapticPreset::RigidImpact});

  // Later damage changes nothing, not even the other bottle's death.
  const int playerHp = PlayerController::Instance()->HitPoints();
  PlayerController::Instance()->ApplyDamage(1000);
  EXPECT_EQ(PlayerController::Instance()->HitPoints(), playerHp);
  EXPECT_EQ(events, (Strings{"GameStart", "GameWin"}));

  // The loop stops 0.02 s short of the delay, a little more than one frame of 0.0167 s. Its last
  // frame therefore ends at least 0.003 s before the delay, while the old panels must still be up.
  // The two frames after the loop add 0.033 s and end at least 0.013 s past it, when the win panel
  // must be shown.
  const double wonAt = engine::Time::Now();
  std::vector<engine::HapticPreset> pulses;
  while (engine::Time::Now() < wonAt + Ui().finishDelay - 0.02) {
    Frame();
    for (auto p : services.haptics.Take())
      pulses.push_back(p);
    EXPECT_EQ(Ui().ShownPanels(), (Panels{"inputCanvas", "hudMenu"}));
  }
  // Collected over the whole wait, so this also proves that the second pulse comes once and
  // nothing follows it before the panel.
  EXPECT_EQ(pulses, std::vector<engine::HapticPreset>{engine::HapticPreset::HeavyImpact});
  Frames(2);
  EXPECT_EQ(Ui().ShownPanels(), Panels{"gameWinMenu"});
  EXPECT_FALSE(BarShown("Player"));
  EXPECT_FALSE(BarShown("Bot"));
  EXPECT_TRUE(CameraController::Instance()->enableFollow);
  // Still the start and the finish: neither the ignored damage nor the panel change sends another
  // report.
  EXPECT_EQ(Reports().size(), 2u);
}

TEST_F(DuelFlowTest, StoredLevelsAreShownAsTheyStandAndAWinNeverWrapsThem) {
  // Zero and negative levels count up like others, -4 to -3, while the largest int stays where it
  // is instead of wrapping to a negative level.
  struct Case {
    int stored;
    int afterWin;
  } cases[] = {{0, 1}, {-4, -3}, {2147483647, 2147483647}};
  for (const Case& c : cases) {
    Load("{\"level\": " + std::to_string(c.stored) + "}");
    Frame();
    EXPECT_EQ(LevelLabel(), "LEVEL " + std::to_string(c.stored));
    TapToStart();
    BotController::Instance()->ApplyDamage(1000);
    EXPECT_EQ(services.StoredInt("level", 1), c.afterWin) << c.stored;
    // The report carries the level that was played, not the one just stored.
    EXPECT_EQ(Reports().back().level, std::to_string(c.stored));
  }
}

TEST_F(DuelFlowTest, ALossKeepsTheLevelAndStopsTheCamera) {
  Load(R"({"level": 7})");
  TapToStart();
  services.haptics.Take();
  PlayerController::Instance()->ApplyDamage(1000);
  EXPECT_EQ(events, (Strings{"GameStart", "GameLose"}));
  // The damage pulse, then the end sequence's first pulse at once.
  EXPECT_EQ(services.haptics.Take(),
            (std::vector<engine::HapticPreset>{engine::HapticPreset::MediumImpact,
                                               engine::HapticPreset::RigidImpact}));
  EXPECT_TRUE(Game().HasGameFinished());
  EXPECT_FALSE(Game().PlayerWon());
  EXPECT_FALSE(CameraController::Instance()->enableFollow);
  EXPECT_EQ(services.StoredInt("level", -1), 7);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[1].completed, false);
  EXPECT_EQ(Reports()[1].level, "7");

  // The first death decides the duel: killing the bot now must not raise GameWin or turn the loss
  // into a win.
  BotController::Instance()->ApplyDamage(1000);
  EXPECT_EQ(events, (Strings{"GameStart", "GameLose"}));
  Frames(8);  // 0.13 s: not yet
  EXPECT_EQ(services.haptics.Take(), std::vector<engine::HapticPreset>{});
  // Ten frames are 0.167 s, so the second pulse has to fall in the ninth or tenth frame after the
  // loss.
  Frames(2);
  EXPECT_EQ(services.haptics.Take(),
            std::vector<engine::HapticPreset>{engine::HapticPreset::HeavyImpact});
  // Makes 70 frames since the loss, about 1.17 s, which is past the delay before the finish panel.
  Frames(60);
  EXPECT_EQ(Ui().ShownPanels(), Panels{"gameLoseMenu"});
  EXPECT_FALSE(BarShown("Player"));
  EXPECT_FALSE(BarShown("Bot"));
}

TEST_F(DuelFlowTest, TheFinishPanelsButtonPlaysTheNextDuelAtTheNewLevel) {
  Load(R"({"level": 7})");
  TapToStart();
  BotController::Instance()->ApplyDamage(1000);
  Frames(70);
  ASSERT_EQ(Ui().ShownPanels(), Panels{"gameWinMenu"});

  Press(CentreOf("Canvas/gameWinMenu/NextButton"));
  // The first load, made when the runner was built, counts as one, so the button has caused
  // exactly one more.
  EXPECT_EQ(runner->loads(), 2);
  EXPECT_EQ(Game().CurrentLevel(), 8);
  EXPECT_FALSE(Game().HasGameStarted());
  // The level is known as soon as the scene is loaded, but the label and panels are checked after
  // the new scene has run a frame.
  Frame();
  EXPECT_EQ(LevelLabel(), "LEVEL 8");
  EXPECT_EQ(Ui().ShownPanels(), (Panels{"mainMenu", "inputCanvas"}));
  EXPECT_EQ(Reports().back().kind, engine::Analytics::kLevelStarted);
  EXPECT_EQ(Reports().back().level, "8");

  // A lost duel replays its level.
  TapToStart();
  PlayerController::Instance()->ApplyDamage(1000);
  Frames(70);
  Press(CentreOf("Canvas/gameLoseMenu/RetryButton"));
  EXPECT_EQ(runner->loads(), 3);
  EXPECT_EQ(Game().CurrentLevel(), 8);
}

TEST_F(DuelFlowTest, TheVibrationsToggleSilencesTheGamesPulses) {
  Load();
  Press(CentreOf("Canvas/mainMenu/Vibrations"));
  EXPECT_FALSE(Ui().EnableVibrations());
  EXPECT_FALSE(Game().HasGameStarted());  // the toggle took the press, not the touch surface
  EXPECT_EQ(services.StoredInt("haptic", -1), 0);
  // Discards any pulse from before this point, so the final check covers only the duel itself.
  services.haptics.Take();
  TapToStart();
  BotController::Instance()->ApplyDamage(1000);
  // A third of a second, long enough for the delayed second pulse to have shown up if it were not
  // silenced.
  Frames(20);
  EXPECT_TRUE(services.haptics.Take().empty());
}

TEST_F(DuelFlowTest, TheArenaIsFittedToTheScreensAspect) {
  struct Case {
    int w, h;
    float wallX, ceilingScaleX;
  } cases[] = {
      {1080, 1920, 6, 13},
      {1080, 2400, 4.8f, 10.6f},
      {1440, 1920, 8, 17},
      // Past the tallest phone's 9:21 and the camera's widest picture the arena is theirs.
      {1080, 2520, 4.5714f, 10.1429f},
      {350, 1920, 4.5714f, 10.1429f},
      {100, 16384, 4.5714f, 10.1429f},
      {16384, 100, 8, 17},
      {1, 1, 8, 17},
  };
  for (const Case& c : cases) {
    Load("", c.w, c.h);
    Frame();
    EXPECT_NEAR(Object("Arena/RightWall").transform().position().x, c.wallX, 1e-4) << c.w;
    EXPECT_NEAR(Object("Arena/LeftWall").transform().position().x, -c.wallX, 1e-4) << c.w;
    EXPECT_NEAR(Object("Arena/Ceiling").transform().localScale().x, c.ceilingScaleX, 1e-4) << c.w;
    EXPECT_EQ(LevelManager::Instance()->rightEdgeX, 6);
    EXPECT_EQ(LevelManager::Instance()->topEdgeY, 18);
  }
}

// A window resized to landscape, back, and taller than any phone: the arena is fitted again each
// time, to the picture the camera keeps between bars (beside it in landscape, above and below it
// in the tall window), and the walls meet its edges.
TEST_F(DuelFlowTest, TheArenaFollowsAResizedWindowAndStaysWithinThePhonesShapes) {
  Load("", 540, 960);
  Frame();
  TapToStart();
  struct Step {
    int w, h;
    float wallX, aspect;
  } steps[] = {{960, 540, 8, 0.75f},
               {540, 960, 6, 0.5625f},
               {1080, 2400, 4.8f, 0.45f},
               {265, 968, 4.5714f, 0.428571f},
               {540, 960, 6, 0.5625f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    // The player's bottle by the right wall: walls moving in over it bring it in at once, and
    // without a warning.
    engine::RigidBody& body = *Game().player->rigidbody;
    body.SetPosition({LevelManager::Instance()->Bounds().z - 0.5f, 3, 0});
    body.SetVelocity(glm::vec3(0));
    engine::LogCapture log;
    engine::Screen::SetSize(s.w, s.h);
    Frame();
    EXPECT_LE(body.position().x, LevelManager::Instance()->Bounds().z);
    for (const engine::Log::Line& line : log.Lines())
      EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
    Frame();
    const engine::Camera& camera = *engine::Camera::Main();
    EXPECT_NEAR(camera.aspect(), s.aspect, 1e-6);
    const glm::ivec4 picture = camera.PixelRect({s.w, s.h});
    EXPECT_TRUE(picture.z == s.w || picture.w == s.h);
    EXPECT_NEAR(static_cast<float>(picture.z), s.aspect * static_cast<float>(picture.w), 1);
    EXPECT_EQ(picture.x, (s.w - picture.z) / 2);
    EXPECT_EQ(picture.y, (s.h - picture.w) / 2);
    const float right = Object("Arena/RightWall").transform().position().x;
    EXPECT_NEAR(right, s.wallX, 1e-4);
    EXPECT_NEAR(Object("Arena/LeftWall").transform().position().x, -s.wallX, 1e-4);
    EXPECT_NEAR(Object("Arena/Ceiling").transform().localScale().x, 2 * s.wallX + 1, 1e-4);
    // The walls' inner faces at the edges of the picture, seen from where the camera stands.
    const engine::Transform& eye = camera.transform();
    const glm::vec3 to = Object("Arena/RightWall").transform().position() - eye.position();
    const float depth = glm::dot(to, eye.forward());
    const float halfWidth = depth * std::tan(glm::radians(camera.fieldOfView) / 2) * s.aspect;
    const float inner =
        glm::dot(to, eye.right()) - 0.5f * Object("Arena/RightWall").transform().lossyScale().x;
    EXPECT_NEAR(inner / halfWidth, 1.0f, 0.25f);
  }
}

// A bottle found outside the arena, flying off, is put back inside at rest with one warning and
// plays on there; the same bottle put back again is not warned of twice.
TEST_F(DuelFlowTest, ABottleOutsideTheArenaIsPutBackInsideAtRest) {
  const struct {
    bool player;
    glm::vec3 at;
  } cases[] = {
      {true, {20, 5, 0}},   {false, {-20, 5, 0}},    {true, {0, 40, 0}},
      {false, {0, -10, 0}}, {true, {-400, -820, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.player ? "player" : "bot") + " at " + std::to_string(c.at.x) + ", " +
                 std::to_string(c.at.y));
    Load();
    Frame();
    TapToStart();
    Frames(10);
    Bottle& bottle = c.player ? static_cast<Bottle&>(*Game().player) : *Game().bot;
    engine::RigidBody& body = *bottle.rigidbody;
    engine::LogCapture log;
    for (int escape = 0; escape < 2; ++escape) {
      body.SetPosition(c.at);
      body.SetVelocity(glm::normalize(c.at) * 30.0f);
      Frame();
      const glm::vec4 box = LevelManager::Instance()->Bounds();
      const glm::vec3 p = body.position();
      EXPECT_TRUE(p.x > box.x && p.x < box.z && p.y > box.y && p.y < box.w) << p.x << ", " << p.y;
      EXPECT_LT(glm::length(body.velocity()), 1.0f);
    }
    int warnings = 0;
    for (const engine::Log::Line& line : log.Lines())
      warnings += line.level == engine::LogLevel::Warning && line.text.starts_with("arena: ");
    EXPECT_EQ(warnings, 1);
    // It stays in and the duel goes on.
    for (int i = 0; i < 120; ++i) {
      Frame();
      const glm::vec4 box = LevelManager::Instance()->Bounds();
      const glm::vec3 p = body.position();
      ASSERT_TRUE(p.x > box.x && p.x < box.z && p.y > box.y && p.y < box.w) << p.x << ", " << p.y;
    }
  }
}

TEST_F(DuelFlowTest, AWonDuelKeepsTheProgressAtItsEndAndALostOneNeverMovesIt) {
  for (bool win : {true, false}) {
    Load();
    TapToStart();
    auto* indicator =
        Object("Canvas/hudMenu/ProgressBar/PlayerIndicator").GetComponent<engine::RectTransform>();
    const float start = indicator->anchoredPosition.x;
    if (win)
      BotController::Instance()->ApplyDamage(1000);
    else
      PlayerController::Instance()->ApplyDamage(1000);
    Frame();
    EXPECT_EQ(indicator->anchoredPosition.x, win ? Ui().hudUI.playerIndicatorMinMaxX.max : start);
    // Moving the indicator by hand shows who owns it after the end. A win writes the maximum again
    // on the next frame, while a loss leaves the indicator untouched at 0.
    indicator->anchoredPosition.x = 0;
    Frame();
    EXPECT_EQ(indicator->anchoredPosition.x, win ? Ui().hudUI.playerIndicatorMinMaxX.max : 0);
  }
}

}  // namespace
