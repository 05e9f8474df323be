/*
 * Checks that a message sent to an object by method name reaches each component registered with
 * that method, and how its argument is converted or refused. The methods are registered by name
 * first, and refusals are read from the captured log.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"

namespace {

class Counter : public engine::Component {
 public:
  int pings = 0;
  float last = 0;
  void Ping() { ++pings; }
  void Set(float v) { last = v; }
};

class Bystander : public engine::Component {};

// The registry is global and outlives a test, so the flag keeps a second call from adding the same
// types again.
void RegisterOnce() {
  static bool done = false;
  if (done)
    return;
  done = true;
  engine::Registry::Global()
      .Add<Counter>("MessageCounter")
      .Method("Ping", &Counter::Ping)
      .Method("Set", &Counter::Set);
  engine::Registry::Global().Add<Bystander>("MessageBystander");
}

TEST(MessageTest, ReachesEveryComponentWithTheMethodAndSkipsTheRest) {
  RegisterOnce();
  engine::Scene scene;
  engine::SceneObject& o = scene.CreateObject("o");
  auto& a = o.AddComponent<Counter>();
  o.AddComponent<Bystander>();
  auto& b = o.AddComponent<Counter>();
  scene.Awake();
  engine::LogCapture log;
  o.SendMessage("Ping");
  o.SendMessage("Nobody");
  EXPECT_EQ(a.pings, 1);
  EXPECT_EQ(b.pings, 1);
  EXPECT_TRUE(log.Lines().empty()) << "a method nobody has is not an error";

  o.SendMessage("Set", std::any(2.5f));
  o.SendMessage("Set", std::any(3));  // integers widen to the float parameter
  EXPECT_EQ(a.last, 3.0f);
  // Both counters refuse the string and keep 3, each logging once, hence 2 lines.
  o.SendMessage("Set", std::any(std::string("x")));
  EXPECT_EQ(b.last, 3.0f);
  EXPECT_EQ(log.Count("does not fit"), 2);
  o.SendMessage("Set");
  EXPECT_EQ(log.Count("needs an argument"), 2);
}

}  // namespace
