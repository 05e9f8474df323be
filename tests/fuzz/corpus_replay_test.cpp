#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "fuzz/fuzz_targets_support.h"

namespace {

struct Target {
  const char* corpus;
  void (*run)(std::string_view);
};

class CorpusReplay : public testing::TestWithParam<Target> {};

// Every input the fuzzers kept, and the hand-made ones beside them, goes through the same entry
// point as under libFuzzer: a finding fails here, a crash or a hang fails the test program.
TEST_P(CorpusReplay, EveryInputLoadsOrGivesItsError) {
  // Broken inputs warn by design; captures still see the lines.
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  const std::filesystem::path dir =
      std::filesystem::path(SPINDUEL_SOURCE_DIR) / "tests/fuzz/corpus" / GetParam().corpus;
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
      GetParam().run(text.str());
    } catch (const fuzz::FuzzFinding& f) {
      ADD_FAILURE() << entry.path().filename() << ": " << f.what();
    }
    ++inputs;
  }
  EXPECT_GT(inputs, 0) << "no corpus in " << dir;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay,
                         testing::Values(Target{"scene_loader", fuzz::SceneLoaderInput},
                                         Target{"settings_reader", fuzz::SettingsReaderInput},
                                         Target{"touch_script", fuzz::TouchScriptInput},
                                         Target{"scene_run", fuzz::SceneRunInput}),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.corpus);
                         });

// The scene as shipped, played by the scene runner's fuzz target: the baseline every fuzzed
// scene is measured against must itself run clean.
TEST(SceneRun, TheShippedScenePlaysCleanWithTheStandardTouches) {
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  std::ifstream in(std::filesystem::path(SPINDUEL_SOURCE_DIR) / "assets/scenes/duel.json",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty());
  try {
    fuzz::SceneRunInput(text.str());
  } catch (const fuzz::FuzzFinding& f) {
    ADD_FAILURE() << f.what();
  }
}

}  // namespace
