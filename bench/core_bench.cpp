// The engine core's per-frame cost: hooks of many components, and messages by name.
#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_runner.h"

namespace {

// The least a component can do in each hook, so the walk itself is what gets measured.
class Tick : public engine::Component {
 public:
  void OnPhysicsStep() override { ++calls; }
  void OnFrame() override { ++calls; }
  void OnAfterFrame() override { ++calls; }
  void Ping() { ++calls; }
  void Add(int n) { calls += n; }
  static inline long calls = 0;
};

void RegisterTick() {
  static bool done = false;
  if (done)
    return;
  done = true;
  engine::Registry::Global()
      .Add<Tick>("BenchTick")
      .Method("Ping", &Tick::Ping)
      .Method("Add", &Tick::Add);
}

// One frame of 1,000 objects with one component each; "per_callback" is the frame's time
// divided by the hooks it ran (OnFrame, OnAfterFrame, and OnPhysicsStep when a fixed step fell
// due).
void BM_FrameOf1000Components(benchmark::State& state) {
  RegisterTick();
  // A run of its own, its clock at zero.
  engine::Context run;
  engine::ContextScope scope(run);
  engine::Scene scene;
  for (int i = 0; i < 1000; ++i)
    scene.CreateObject(std::string("o").append(std::to_string(i))).AddComponent<Tick>();
  scene.Awake();
  engine::PlayFrame(scene, 1.0f / 60);
  Tick::calls = 0;
  for (auto _ : state)
    engine::PlayFrame(scene, 1.0f / 60);
  state.counters["per_callback"] = benchmark::Counter(
      static_cast<double>(Tick::calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf1000Components);

// A message by name to one component that has the method, without and with an argument.
void BM_SendMessage(benchmark::State& state) {
  RegisterTick();
  engine::Scene scene;
  engine::SceneObject& o = scene.CreateObject("o");
  o.AddComponent<Tick>();
  scene.Awake();
  for (auto _ : state)
    o.SendMessage("Ping");
  benchmark::DoNotOptimize(Tick::calls);
}
BENCHMARK(BM_SendMessage);

void BM_SendMessageWithArgument(benchmark::State& state) {
  RegisterTick();
  engine::Scene scene;
  engine::SceneObject& o = scene.CreateObject("o");
  o.AddComponent<Tick>();
  scene.Awake();
  const std::any argument(1);
  for (auto _ : state)
    o.SendMessage("Add", argument);
  benchmark::DoNotOptimize(Tick::calls);
}
BENCHMARK(BM_SendMessageWithArgument);

// The bare baseline of a message by name: one hashed map from name to a std::function bound to
// the component, looked up and called.
void BM_HashedMapFunctionBaseline(benchmark::State& state) {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Tick tick;
  std::unordered_map<std::string, std::function<void()>, Hash, std::equal_to<>> methods;
  methods.emplace("Ping", [&tick] { tick.Ping(); });
  methods.emplace("Add", [&tick] { tick.Add(1); });
  std::string_view name = "Ping";
  for (auto _ : state) {
    benchmark::DoNotOptimize(name);
    auto it = methods.find(name);
    if (it != methods.end())
      it->second();
  }
  benchmark::DoNotOptimize(Tick::calls);
}
BENCHMARK(BM_HashedMapFunctionBaseline);

}  // namespace
