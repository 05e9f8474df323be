#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_runner.h"
#include "game/game_event.h"
#include "game/game_event_system.h"
#include "game/i_game_event_listener.h"

using Mirthwell::GameEventSystem;
using Mirthwell::IGameEventListener;

namespace {

// Every call the test components receive, in order: "<object>:<Type>.<method>".
std::vector<std::string> g_calls;

// Both bases know a gameObject(), so the override joins them: the bus can get from the listener
// interface to the object whose components it calls.
class BusTestListener : public engine::Component, public IGameEventListener {
 public:
  // The qualified call is needed, since a plain gameObject() would call this override again
  // without end.
  engine::SceneObject& gameObject() const override { return Component::gameObject(); }
  void OnGameStart() { g_calls.push_back(gameObject().name() + ":Listener.OnGameStart"); }
  void OnGameWin() { g_calls.push_back(gameObject().name() + ":Listener.OnGameWin"); }
  // Takes the value raised with the event, so a raise of "Score" has to carry an int.
  void OnScore(int points) {
    g_calls.push_back(gameObject().name() + ":Listener.OnScore " + std::to_string(points));
  }
};

// Has the handler but is not a listener: reached only through a listener's object.
class BusTestBystander : public engine::Component {
 public:
  void OnGameStart() { g_calls.push_back(gameObject().name() + ":Bystander.OnGameStart"); }
};

// A listener with no handlers at all.
class BusTestDeafListener : public engine::Component, public IGameEventListener {
 public:
  engine::SceneObject& gameObject() const override { return Component::gameObject(); }
};

class EventBusTest : public ::testing::Test {
 protected:
  // The registry is global while googletest can run this set-up again, for instance when tests are
  // repeated, so the flag keeps the types from being added twice.
  static void SetUpTestSuite() {
    static bool registered = false;
    if (registered)
      return;
    registered = true;
    engine::Registry& r = engine::Registry::Global();
    r.Add<BusTestListener>("BusTestListener")
        .Method("OnGameStart", &BusTestListener::OnGameStart)
        .Method("OnGameWin", &BusTestListener::OnGameWin)
        .Method("OnScore", &BusTestListener::OnScore);
    r.Add<BusTestBystander>("BusTestBystander")
        .Method("OnGameStart", &BusTestBystander::OnGameStart);
    // Registered without methods, so the bus finds the object as a listener but has nothing to
    // call on it.
    r.Add<BusTestDeafListener>("BusTestDeafListener");
  }
  // The list is global and would otherwise still hold the previous test's calls.
  void SetUp() override { g_calls.clear(); }
};

TEST_F(EventBusTest, RaiseWithoutABusIsDropped) {
  engine::Scene scene;
  scene.CreateObject("p").AddComponent<BusTestListener>();
  scene.Awake();
  // Also shows that no earlier test has left a bus behind; with one in place the raises below
  // would test something else.
  ASSERT_EQ(GameEventSystem::Instance(), nullptr);
  engine::LogCapture log;
  GameEventSystem::TriggerEvent("GameWin");
  GameEventSystem::TriggerEvent("GameWin", std::any(3));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EventBusTest, DeliversByNameToEveryListenerObjectInSceneOrder) {
  engine::Scene scene;
  scene.CreateObject("a").AddComponent<BusTestListener>();
  scene.CreateObject("bus").AddComponent<GameEventSystem>();
  scene.CreateObject("b").AddComponent<BusTestListener>();
  scene.CreateObject("outsider").AddComponent<BusTestBystander>();
  scene.Awake();

  ASSERT_NE(GameEventSystem::Instance(), nullptr);
  // Only a and b count. The outsider has a matching method but no listener on its object, so its
  // handler must not run either.
  EXPECT_EQ(GameEventSystem::Instance()->EventListeners().size(), 2u);
  GameEventSystem::TriggerEvent("GameWin");
  // Synchronous: both handlers have run when the raise returns.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Listener.OnGameWin", "b:Listener.OnGameWin"}));

  g_calls.clear();
  GameEventSystem::TriggerEvent("Score", std::any(7));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Listener.OnScore 7", "b:Listener.OnScore 7"}));
}

TEST_F(EventBusTest, ObjectWithoutTheMethodIsSkippedQuietly) {
  engine::Scene scene;
  // Placed ahead of the working listener, to show that an object without the method does not end
  // the delivery.
  scene.CreateObject("deaf").AddComponent<BusTestDeafListener>();
  scene.CreateObject("p").AddComponent<BusTestListener>();
  scene.CreateObject("bus").AddComponent<GameEventSystem>();
  scene.Awake();
  engine::LogCapture log;
  GameEventSystem::TriggerEvent("GameWin");
  // An event that no component handles is not an error: nothing is called and nothing is logged.
  GameEventSystem::TriggerEvent("NoSuchEvent");
  GameEventSystem::TriggerEvent("");
  EXPECT_EQ(g_calls, std::vector<std::string>{"p:Listener.OnGameWin"});
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EventBusTest, EveryComponentOfAListenerObjectHearsOncePerListener) {
  engine::Scene scene;
  engine::SceneObject& twice = scene.CreateObject("twice");
  twice.AddComponent<BusTestListener>();
  // This component is no listener, yet it is called because it shares the object with two. Three
  // matching methods run once for each of the two listeners, which makes six calls.
  twice.AddComponent<BusTestBystander>();
  twice.AddComponent<BusTestListener>();
  scene.CreateObject("bus").AddComponent<GameEventSystem>();
  scene.Awake();

  GameEventSystem::TriggerEvent("GameStart");
  // The object is reached once per listener on it, and each time every matching method runs.
  const std::vector<std::string> once = {
      "twice:Listener.OnGameStart", "twice:Bystander.OnGameStart", "twice:Listener.OnGameStart"};
  std::vector<std::string> expected = once;
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(g_calls, expected);
}

TEST_F(EventBusTest, ListenersAreFixedWhenTheBusIsCreated) {
  engine::Scene scene;
  engine::SceneObject& sleeper = scene.CreateObject("sleeper");
  sleeper.AddComponent<BusTestListener>();
  sleeper.SetActive(false);
  engine::SceneObject& parentOff = scene.CreateObject("parentOff");
  scene.CreateObject("child", &parentOff.transform()).AddComponent<BusTestListener>();
  parentOff.SetActive(false);
  // Disabled but on an active object: still a listener.
  scene.CreateObject("disabled").AddComponent<BusTestListener>().SetEnabled(false);
  scene.CreateObject("bus").AddComponent<GameEventSystem>();
  scene.Awake();

  sleeper.SetActive(true);
  parentOff.SetActive(true);
  scene.CreateObject("late").AddComponent<BusTestListener>();
  engine::PlayFrame(scene, 1 / 60.f);

  GameEventSystem::TriggerEvent("GameWin");
  EXPECT_EQ(g_calls, std::vector<std::string>{"disabled:Listener.OnGameWin"});
}

TEST_F(EventBusTest, ListenersWhoseCreationHasNotRunAreFoundToo) {
  engine::Scene scene;
  // The bus comes first, so its creation step runs before the listener's.
  scene.CreateObject("bus").AddComponent<GameEventSystem>();
  scene.CreateObject("p").AddComponent<BusTestListener>();
  scene.Awake();
  GameEventSystem::TriggerEvent("GameWin");
  EXPECT_EQ(g_calls, std::vector<std::string>{"p:Listener.OnGameWin"});
}

TEST_F(EventBusTest, RaisesAfterTheBusIsDestroyedAreDropped) {
  engine::Scene scene;
  scene.CreateObject("p").AddComponent<BusTestListener>();
  engine::SceneObject& bus = scene.CreateObject("bus");
  bus.AddComponent<GameEventSystem>();
  scene.Awake();
  engine::PlayFrame(scene, 1 / 60.f);

  scene.Destroy(bus);
  // Already on its way out within this frame.
  GameEventSystem::TriggerEvent("GameWin");
  engine::PlayFrame(scene, 1 / 60.f);
  EXPECT_EQ(GameEventSystem::Instance(), nullptr);
  GameEventSystem::TriggerEvent("GameWin");
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventBusTest, DestroyingAnyBusClearsTheInstance) {
  engine::Scene scene;
  engine::SceneObject& first = scene.CreateObject("first");
  first.AddComponent<GameEventSystem>();
  scene.CreateObject("p").AddComponent<BusTestListener>();
  scene.Awake();
  auto& second = scene.CreateObject("second").AddComponent<GameEventSystem>();
  ASSERT_EQ(GameEventSystem::Instance(), &second);

  scene.Destroy(first);
  engine::PlayFrame(scene, 1 / 60.f);
  EXPECT_EQ(GameEventSystem::Instance(), nullptr);
}

TEST_F(EventBusTest, ADestroyedListenerIsSkipped) {
  engine::Scene scene;
  engine::SceneObject& gone = scene.CreateObject("gone");
  gone.AddComponent<BusTestListener>();
  scene.CreateObject("kept").AddComponent<BusTestListener>();
  scene.CreateObject("bus").AddComponent<GameEventSystem>();
  scene.Awake();
  scene.Destroy(gone);
  engine::PlayFrame(scene, 1 / 60.f);
  GameEventSystem::TriggerEvent("GameWin");
  EXPECT_EQ(g_calls, std::vector<std::string>{"kept:Listener.OnGameWin"});
}

// The inner block ends the scene's life without any call to Destroy. The raise after it must find
// no instance, not a pointer to the bus that died with the scene.
TEST_F(EventBusTest, UnloadingTheSceneClearsTheInstance) {
  {
    engine::Scene scene;
    scene.CreateObject("bus").AddComponent<GameEventSystem>();
    scene.Awake();
    ASSERT_NE(GameEventSystem::Instance(), nullptr);
  }
  EXPECT_EQ(GameEventSystem::Instance(), nullptr);
  GameEventSystem::TriggerEvent("GameWin");
}

TEST(GameEventRecords, ConstructionKeepsDefaults) {
  Mirthwell::GameEvent<> plain("GameWin");
  EXPECT_EQ(plain.eventName, "GameWin");
  EXPECT_EQ(plain.paramType, Mirthwell::ParamType::SceneObject);
  EXPECT_TRUE(plain.paramValueObj.IsUnset());
  Mirthwell::GameEvent<int> typed("Score");
  // A typed event can be used through the untyped one, and the name given at construction is found
  // there.
  const Mirthwell::GameEvent<>& base = typed;
  EXPECT_EQ(base.eventName, "Score");
  // Only checks that the record can be created without arguments; nothing reads it.
  [[maybe_unused]] Mirthwell::GameEventData data;
}

}  // namespace
