// The game's own files (shaders, sounds, the font) read as the scene is: a named pipe, a link to
// a device, a folder, an oversized or an unreadable file in their place is refused at once with
// one line naming it, without reading it. A shader or the font ends the start with status 1; a
// sound is left out and the game plays on. Only the sounds the game plays are read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/wav_file.h"
#include "engine/render/font_atlas.h"
#include "engine/render/gl/shader_program.h"
#include "support/game_process_support.h"
#include "support/temp_dir_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct BadFile {
  const char* name;
  // Puts the bad file at the path, given the cap of its kind.
  std::function<void(const fs::path& at, std::size_t cap)> make;
  const char* reason;  // for a cap of 1 MiB; "%" is the cap's MiB
};

std::string Reason(const BadFile& bad, std::size_t cap) {
  std::string reason = bad.reason;
  if (const std::size_t at = reason.find('%'); at != std::string::npos)
    reason.replace(at, 1, std::to_string(cap >> 20));
  return reason;
}

const BadFile kBadFiles[] = {
    {"a named pipe", [](const fs::path& at, std::size_t) { ::mkfifo(at.c_str(), 0644); },
     "is a named pipe, not a regular file"},
    {"a link to /dev/zero",
     [](const fs::path& at, std::size_t) { fs::create_symlink("/dev/zero", at); },
     "is a device, not a regular file"},
    {"a folder", [](const fs::path& at, std::size_t) { fs::create_directory(at); },
     "is a directory, not a regular file"},
    // Sparse: it takes no disk, and a reader that reads it whole would take its size in memory.
    {"a file one byte over the cap",
     [](const fs::path& at, std::size_t cap) {
       test_support::WriteText(at.string(), "");
       fs::resize_file(at, cap + 1);
     },
     "is larger than % MiB"},
    {"an unreadable file",
     [](const fs::path& at, std::size_t) {
       test_support::WriteText(at.string(), "void main() {}\n");
       fs::permissions(at, fs::perms::none);
     },
     "Permission denied"},
};

// Root reads a file whatever its mode says.
bool Skipped(const BadFile& bad) {
  return std::string(bad.name) == "an unreadable file" && ::geteuid() == 0;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

struct WindowRun {
  int status = -1;  // the exit status; -1 when killed
  std::string err;
};

// A short window run of the game (`--frames 20`) on a display, with `env` added; its sound device
// writes the mix to a file in `dir`.
WindowRun Window(const fs::path& dir, const std::map<std::string, std::string>& env,
                 const std::vector<std::string>& more = {}) {
  static const test_support::Display display;
  if (display.name().empty())
    throw std::runtime_error("no display for a window run");
  test_support::WriteText(
      (dir / "alsoft.conf").string(),
      "[general]\ndrivers = wave\n[wave]\nfile = " + (dir / "mix.wav").string() + "\n");
  std::map<std::string, std::string> all = test_support::WindowEnvironment(display.name());
  all.insert(env.begin(), env.end());
  all["ALSOFT_CONF"] = (dir / "alsoft.conf").string();
  all["ALSOFT_DRIVERS"] = "wave";
  std::vector<std::string> args = {SPINDUEL_BIN,  "--frames",
                                   "20",          "--no-record",
                                   "--settings",  (dir / "settings.json").string(),
                                   "--analytics", (dir / "analytics.jsonl").string()};
  args.insert(args.end(), more.begin(), more.end());
  test_support::GameProcess game(args, (dir / "out").string(), (dir / "err").string(), all);
  WindowRun run;
  // A start that waits on a pipe never ends: that is the fault, not a slow machine.
  if (game.EndsWithin(120s)) {
    const int raw = game.Wait();
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  run.err = test_support::ReadText((dir / "err").string());
  return run;
}

TEST(BadAssetFile, AShaderEndsTheStartNamingIt) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    if (Skipped(bad))
      continue;
    test_support::TempDir dir;
    const fs::path assets = dir / "assets";
    fs::copy(std::string(SPINDUEL_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
    const fs::path shader = assets / "shaders" / "sky.frag";
    fs::remove(shader);
    bad.make(shader, engine::ShaderProgram::kMaxFileBytes);
    const WindowRun run = Window(dir.path(), {{"SPINDUEL_ASSETS", assets.string()}});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(shader.string()), std::string::npos) << run.err;
    EXPECT_NE(lines[0].find(Reason(bad, engine::ShaderProgram::kMaxFileBytes)), std::string::npos)
        << run.err;
  }
}

TEST(BadAssetFile, ASoundIsLeftOutAndPlayGoesOn) {
  test_support::TempDir dir;
  const fs::path sounds = dir / "sounds";
  fs::copy(SPINDUEL_SOUND_DIR, sounds);
  // One of the game's clips per kind of bad file, and a file the game has no clip for, which is
  // never opened (a pipe would hang a reader that did).
  const char* clips[] = {"launch", "coin", "win", "lose", "toggle"};
  static_assert(std::size(clips) == std::size(kBadFiles));
  for (std::size_t i = 0; i < std::size(kBadFiles); ++i) {
    fs::remove(sounds / (std::string(clips[i]) + ".wav"));
    kBadFiles[i].make(sounds / (std::string(clips[i]) + ".wav"), engine::kMaxWavBytes);
  }
  ::mkfifo((sounds / "not_ours.wav").c_str(), 0644);
  fs::resize_file(sounds / "head_hit.wav", 0);  // one of ours that is not a WAV

  // A clip name is looked up in the sound folder only, never a path out of it.
  ::mkfifo((dir / "outside.wav").c_str(), 0644);
  const WindowRun run = Window(dir.path(), {{"SPINDUEL_SOUNDS", sounds.string()}},
                               {"--set", R"(Sound:SoundBank.knock={"clip": "../outside"})"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.err);
  for (std::size_t i = 0; i < std::size(kBadFiles); ++i) {
    SCOPED_TRACE(kBadFiles[i].name);
    if (Skipped(kBadFiles[i]))
      continue;
    const std::string file = (sounds / (std::string(clips[i]) + ".wav")).string();
    int naming = 0;
    for (const std::string& line : lines) {
      if (line.find(file) != std::string::npos) {
        ++naming;
        EXPECT_NE(line.find(Reason(kBadFiles[i], engine::kMaxWavBytes)), std::string::npos) << line;
        EXPECT_NE(line.find("plays on without it"), std::string::npos) << line;
      }
    }
    EXPECT_EQ(naming, 1) << run.err;
  }
  EXPECT_NE(run.err.find((sounds / "head_hit.wav").string()), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("not_ours"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(R"(clip name "../outside" is not a sound file name)"), std::string::npos)
      << run.err;
}

TEST(BadAssetFile, AFontIsRefusedNamingIt) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    if (Skipped(bad))
      continue;
    test_support::TempDir dir;
    const fs::path font = dir / "face.ttf";
    bad.make(font, engine::FontAtlas::kMaxFileBytes);
    try {
      engine::FontAtlas atlas(font.string());
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(font.string()), std::string::npos) << what;
      EXPECT_NE(what.find(Reason(bad, engine::FontAtlas::kMaxFileBytes)), std::string::npos)
          << what;
    }
  }
}

}  // namespace
