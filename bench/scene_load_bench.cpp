// Loading scene files: a generated file of 200 objects, and the duel itself.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include "engine/core/handle.h"
#include "engine/scene/json_text.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_loader.h"
#include "game/registration_list.h"

namespace {

class Part : public engine::Component {
 public:
  int count = 0;
  float weight = 0;
  glm::vec3 offset{0.0f};
  std::string label;
  engine::Handle<engine::SceneObject> next;
};

void RegisterPart() {
  static bool done = false;
  if (done)
    return;
  done = true;
  engine::Registry::Global()
      .Add<Part>("BenchPart")
      .Field("count", &Part::count)
      .Field("weight", &Part::weight)
      .Field("offset", &Part::offset)
      .Field("label", &Part::label)
      .Field("next", &Part::next);
}

// 20 groups of a parent and 9 children, each object with a pose and a component whose fields
// are all set, one of them a reference to a neighbour.
std::string TwoHundredObjects() {
  std::string text = "{\"objects\": [\n";
  for (int g = 0; g < 20; ++g) {
    const std::string group = "group" + std::to_string(g);
    text += g ? ",\n" : "";
    text += "{\"name\": \"" + group + "\", \"position\": [" + std::to_string(g) +
            ", 0, 0], \"rotation\": [0, 90, 0], \"children\": [";
    for (int c = 0; c < 9; ++c) {
      const int next = (c + 1) % 9;
      text += c ? ", " : "";
      text += "{\"name\": \"part" + std::to_string(c) + "\", \"position\": [0, " +
              std::to_string(c) + ", 0], \"scale\": [1, 2, 1], \"components\": [{\"type\": " +
              "\"BenchPart\", \"count\": " + std::to_string(c) +
              ", \"weight\": 0.5, \"offset\": [1, 2, 3], \"label\": \"part\", \"next\": \"@" +
              group + "/part" + std::to_string(next) + "\"}]}";
    }
    text += "]}";
  }
  return text + "\n]}\n";
}

void BM_LoadSceneOf200Objects(benchmark::State& state) {
  RegisterPart();
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("spinduel-bench-" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << TwoHundredObjects();
  for (auto _ : state) {
    auto scene = engine::LoadScene(path.string());
    benchmark::DoNotOptimize(scene.get());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadSceneOf200Objects)->Unit(benchmark::kMicrosecond);

// Warm: the file read again, its parse reused (a reload of the same text).
void BM_LoadDuelSceneWarm(benchmark::State& state) {
  Mirthwell::RegisterGameTypes();
  const std::string path = std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json";
  for (auto _ : state) {
    auto scene = engine::LoadScene(path);
    benchmark::DoNotOptimize(scene.get());
  }
}
BENCHMARK(BM_LoadDuelSceneWarm)->Unit(benchmark::kMicrosecond);

// Cold: read and parse every time, as the first load of a process does. Two copies of the duel
// that differ only in trailing white space take turns, so no parse can be reused.
void BM_LoadDuelSceneCold(benchmark::State& state) {
  Mirthwell::RegisterGameTypes();
  std::ifstream in(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("spinduel-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string paths[2] = {(dir / "a.json").string(), (dir / "b.json").string()};
  std::ofstream(paths[0]) << text << "\n";
  std::ofstream(paths[1]) << text << "\n\n";
  int turn = 0;
  for (auto _ : state) {
    auto scene = engine::LoadScene(paths[turn ^= 1]);
    benchmark::DoNotOptimize(scene.get());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadDuelSceneCold)->Unit(benchmark::kMicrosecond);

// The JSON reading of a cold load on its own, from the text in memory.
void BM_ParseDuelText(benchmark::State& state) {
  std::ifstream in(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    engine::Json root;
    benchmark::DoNotOptimize(engine::ParseJsonText(text, root));
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_ParseDuelText)->Unit(benchmark::kMicrosecond);

}  // namespace
