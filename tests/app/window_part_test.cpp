// The program in its two parts: a headless run loads no display, GL or sound library, and a
// window run without its window part says what is missing instead of failing obscurely.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "program_test_support.h"

namespace {

namespace fs = std::filesystem;

using apptest::Quote;
using apptest::Read;
using WindowPartTest = apptest::ProgramTest;

TEST_F(WindowPartTest, HeadlessRunLoadsNoDisplayGlOrSoundLibrary) {
  // The dynamic loader names every library it starts; its lines go to stderr with the game's.
  const std::string command = "LD_DEBUG=libs " + Command({"--headless", "--frames", "1"}) + " > " +
                              Quote((dir / "out").string()) + " 2> " +
                              Quote((dir / "err").string());
  ASSERT_EQ(std::system(command.c_str()), 0) << Read(dir / "err");
  const std::regex loaded("calling init: (\\S+)");
  const std::regex unwanted("lib(SDL2|GL|EGL|GLX|X11|xcb|wayland|epoxy|fontconfig|openal|asound)");
  std::istringstream lines(Read(dir / "err"));
  int libraries = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, loaded))
      continue;
    ++libraries;
    EXPECT_FALSE(std::regex_search(m[1].str(), unwanted)) << m[1];
  }
  EXPECT_GT(libraries, 0) << "the loader printed nothing to check";
}

TEST_F(WindowPartTest, WindowRunWithoutItsPartSaysSo) {
  // A copy of the program alone in a folder: its files are given, its window part is nowhere.
  const fs::path lone = dir / "bin" / "spinduel";
  fs::create_directories(lone.parent_path());
  fs::copy_file(SPINDUEL_BIN, lone);
  const auto run = [&](const std::string& mode) {
    const std::string command =
        "SPINDUEL_ASSETS=" + Quote(std::string(SPINDUEL_SOURCE_DIR) + "/assets") + " " +
        Quote(lone.string()) + " " + mode + " --frames 1 --settings " +
        Quote((dir / "settings.json").string()) + " --analytics " +
        Quote((dir / "analytics.jsonl").string()) + " > " + Quote((dir / "out").string()) + " 2> " +
        Quote((dir / "err").string());
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(run("--window 540x960"), 1);
  const std::string err = Read(dir / "err");
  EXPECT_NE(err.find("window part is missing"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  // Headless play needs no window part at all.
  EXPECT_EQ(run("--headless"), 0) << Read(dir / "err");
}

}  // namespace
