#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace audio_test {

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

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
