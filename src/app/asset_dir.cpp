#include "app/asset_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

bool HoldsAssets(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "scenes" / "duel.json", ec);
}

bool InBuildTree(const fs::path& dir, const fs::path& buildDir) {
  std::error_code ec;
  const fs::path build = fs::weakly_canonical(buildDir, ec);
  if (buildDir.empty() || ec)
    return false;
  // The program's folder or one of its parents is the build folder.
  for (fs::path at = fs::weakly_canonical(dir, ec); !ec && !at.empty(); at = at.parent_path()) {
    if (at == build)
      return true;
    if (at == at.parent_path())
      break;
  }
  return false;
}

}  // namespace

std::string FindAssetDir(const AssetSearch& s) {
  if (!s.overrideDir.empty()) {
    if (HoldsAssets(s.overrideDir))
      return s.overrideDir;
    throw AssetError("SPINDUEL_ASSETS=" + s.overrideDir +
                     " is not the game's asset folder (it has no scenes/duel.json)");
  }
  std::string looked;
  if (!s.executableDir.empty()) {
    const fs::path installed = (fs::path(s.executableDir) / s.installed).lexically_normal();
    if (HoldsAssets(installed))
      return installed.string();
    looked = installed.string();
    // A program in its build tree (the game, a test) plays the source tree's files, so edits
    // show without an install; a copy anywhere else never picks them up by accident.
    if (InBuildTree(s.executableDir, s.buildDir)) {
      if (HoldsAssets(s.sourceAssets))
        return s.sourceAssets;
      looked += ", " + s.sourceAssets;
    }
  }
  throw AssetError(
      "cannot find the game's files (looked in " +
      (looked.empty() ? std::string("no folder: the program's own is unknown") : looked) +
      "); install the game, or set SPINDUEL_ASSETS to its asset folder");
}

std::string ExecutableDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

std::string AssetDir() {
  AssetSearch search;
  if (const char* assets = std::getenv("SPINDUEL_ASSETS"))
    search.overrideDir = assets;
  search.executableDir = ExecutableDir();
  search.installed = SPINDUEL_INSTALLED_ASSETS;
  search.buildDir = SPINDUEL_BUILD_BIN_DIR;
  search.sourceAssets = SPINDUEL_SOURCE_ASSETS;
  return FindAssetDir(search);
}

}  // namespace app
