#include "app/asset_dir.h"
#include "support/temp_dir_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// An installed copy (prefix/bin beside prefix/share/spinduel), a build folder and a source tree.
class AssetDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = test_support::MakeTempDir("spinduel-assets");
    for (const char* dir : {"prefix/bin", "build/tests", "copy", "empty"})
      fs::create_directories(root / dir);
    for (const char* assets : {"prefix/share/spinduel", "src/assets"}) {
      fs::create_directories(root / assets / "scenes");
      std::ofstream(root / assets / "scenes/duel.json") << "{}";
    }
  }
  void TearDown() override { fs::remove_all(root); }

  // exe is a folder relative to root; an empty one leaves executableDir empty, the case where the
  // program's own folder is unknown.
  app::AssetSearch Search(const std::string& exe) const {
    app::AssetSearch s;
    s.executableDir = exe.empty() ? "" : (root / exe).string() + "/";
    s.installed = "../share/spinduel";
    s.buildDir = (root / "build").string();
    s.sourceAssets = (root / "src/assets").string();
    return s;
  }

  fs::path root;
};

TEST_F(AssetDirTest, InstalledFilesBesideTheProgramThenTheSourceTreeFromTheBuildFolder) {
  EXPECT_EQ(app::FindAssetDir(Search("prefix/bin")), (root / "prefix/share/spinduel").string());
  EXPECT_EQ(app::FindAssetDir(Search("build")), (root / "src/assets").string());
  // A folder below the build folder counts as being in it.
  EXPECT_EQ(app::FindAssetDir(Search("build/tests")), (root / "src/assets").string());
  app::AssetSearch chosen = Search("prefix/bin");
  chosen.overrideDir = (root / "src/assets").string();
  // The override wins even though prefix/bin has installed files beside it.
  EXPECT_EQ(app::FindAssetDir(chosen), chosen.overrideDir);
}

TEST_F(AssetDirTest, NoFilesFoundIsOneErrorThatSaysWhereItLookedAndWhatToDo) {
  struct Case {
    app::AssetSearch search;
    std::string says;
  };
  // Installed files are within reach from prefix/bin, yet a wrong override is expected to be an
  // error and not to be passed over.
  app::AssetSearch wrongOverride = Search("prefix/bin");
  wrongOverride.overrideDir = (root / "empty").string();
  // A copy of the program away from its build folder never falls back to the source tree.
  const Case cases[] = {
      {Search("copy"), "looked in " + (root / "share/spinduel").string() + ")"},
      {Search(""), "the program's own is unknown"},
      {wrongOverride, "SPINDUEL_ASSETS=" + (root / "empty").string() + " is not"},
  };
  for (const Case& c : cases) {
    try {
      app::FindAssetDir(c.search);
      // Reached only when no exception came; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "found assets for " << c.says;
    } catch (const app::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("SPINDUEL_ASSETS"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
