#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir_support.h"

namespace audio_test {

using test_support::ReadText;
using test_support::TempDir;
using test_support::WriteText;

// Runs the game with `args` (settings, analytics and trace in `dir`, the settings file holding
// `settingsJson`) and environment assignments `env` ("NAME=value"), to its end.
struct GameRun {
  int status = -1;
  std::string err;
  std::vector<nlohmann::json> trace;  // one record per frame
};
GameRun RunGame(const TempDir& dir, const std::vector<std::string>& args,
                const std::string& settingsJson, const std::vector<std::string>& env = {});

// The names of the sounds of one trace record.
std::vector<std::string> SoundNames(const nlohmann::json& record);

std::string SourcePath(const std::string& relative);

}  // namespace audio_test
