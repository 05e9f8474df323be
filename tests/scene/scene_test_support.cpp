/*
 * Registers the components of the scene tests under the names their JSON uses, and writes scene
 * files to a temporary folder of the running process and test.
 */
#include "scene/scene_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/scene/registry.h"

namespace scenetest {

void RegisterTestTypes() {
  // Fixtures call this before each of their tests, but the registry is global, so the types are
  // added once per process.
  static bool done = false;
  if (done)
    return;
  done = true;
  engine::Registry& r = engine::Registry::Global();
  // The field order shows in the expected "Probe has: ..." messages, so adding or moving a field
  // means changing those tests.
  r.Add<Probe>("Probe")
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("flag", &Probe::flag)
      .Field("label", &Probe::label)
      .Field("offset", &Probe::offset)
      .Field("turn", &Probe::turn)
      .Enum("mode", &Probe::mode, {"Slow", "Fast"})
      .Flags("sides", &Probe::sides, {{"Left", kLeft}, {"Right", kRight}})
      .Field("other", &Probe::other)
      .Field("peer", &Probe::peer)
      .Field("steps", &Probe::steps)
      .Field("onPing", &Probe::onPing)
      .Method("Ping", &Probe::Ping);
  r.Add<Needy>("Needy").Field("target", &Needy::target).Required();
  r.Add<Marker>("Marker").Method("Pong", &Marker::Pong);
}

std::string WriteTempFile(const std::string& name, const std::string& text) {
  // Null outside a running test, so call this function just from within one.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string folder = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : folder) {
    if (c == '/')
      c = '_';
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "spinduel-scene" /
                                    std::to_string(::getpid()) / folder;
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / name;
  // The unnamed stream closes at the end of this statement, so the file is complete on return. An
  // existing file of that name is replaced.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

}  // namespace scenetest
