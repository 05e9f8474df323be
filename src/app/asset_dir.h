#pragma once

#include <stdexcept>
#include <string>

namespace app {

// The game's files cannot be found; the message says where they were looked for.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the game's files may be, in the order they are tried.
struct AssetSearch {
  std::string overrideDir;    // $SPINDUEL_ASSETS: when set, the only place looked at
  std::string executableDir;  // the folder of the running program ("" when unknown)
  std::string installed;      // from there to the installed files ("../share/spinduel")
  std::string buildDir;       // the folder the program was built in
  std::string sourceAssets;   // the source tree's assets/, for programs inside buildDir
};

// The first folder of `search` that holds scenes/duel.json; throws AssetError otherwise.
std::string FindAssetDir(const AssetSearch& search);

// The folder of the running program's file, links resolved; "" when the system cannot say.
std::string ExecutableDir();

// The folder of the bundled scene and shaders for this program: $SPINDUEL_ASSETS, else the
// installed files beside the program, else (run from its build tree) the source tree's.
std::string AssetDir();

}  // namespace app
