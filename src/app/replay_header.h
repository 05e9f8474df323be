#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// A replay that cannot be played: damaged, too big, or made by another version or scene. The
// message names the file and, for a damaged one, the line.
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a run starts from, the first line of its replay. With the same program, scene file and
// these, the frames' steps and input events give the same run again.
struct ReplayHeader {
  // Bumped whenever a line's meaning changes. Format 2 added the line that stands for a run of
  // idle frames; format 1 files (the same lines without it) still play, older ones are refused.
  static constexpr int kFormat = 2;
  static constexpr int kOldestFormat = 1;

  int format = kFormat;  // of the file read

  std::string version;    // the game's version
  uint64_t seed = 0;      // of the random generator
  std::string sceneHash;  // of the scene file's bytes
  int screenWidth = 0;
  int screenHeight = 0;
  std::map<std::string, int32_t, std::less<>> settings;  // the stored settings at the start
  std::vector<std::string> overrides;                    // --set texts, in order
  // When the run started, in milliseconds since 1970 UTC; 0 in files made before it was kept.
  // Window play's own replays are pruned oldest first by it.
  int64_t startedMs = 0;

  nlohmann::json ToJson() const;
  // Throws ReplayError with `where` ("FILE:1") in front of what is wrong.
  static ReplayHeader FromJson(const nlohmann::json& json, const std::string& where);
};

// The game's version, as replays record it.
const char* GameVersion();
// A hash of a scene file's bytes (16 hex digits); throws ReplayError when it cannot be read.
std::string SceneFileHash(const std::string& path);

}  // namespace app
