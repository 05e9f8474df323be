#include "fuzz/fuzz_targets_support.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/duel_state.h"
#include "app/run_loop.h"
#include "app/services.h"
#include "engine/core/log.h"
#include "engine/core/message_text.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/touch_script.h"
#include "engine/scene/scene_loader.h"
#include "game/registration_list.h"

namespace fuzz {
namespace {

void Require(bool ok, const std::string& what) {
  if (!ok)
    throw FuzzFinding(what);
}

// A folder held in memory: the settings file, its temporary files and the copies set aside are
// all map entries, so each input costs no disk access and touches no real file, wherever the
// fuzzer runs and as whoever.
class MemoryFiles : public engine::FileOps {
 public:
  std::map<std::string, std::string, std::less<>> files;

  int OpenTemp(const std::string& path, int& fd) override {
    if (files.count(path))
      return EEXIST;
    files[path];
    open_.push_back(path);
    fd = static_cast<int>(open_.size() - 1);
    return 0;
  }
  int Write(int fd, std::string_view data) override {
    files[open_.at(fd)].append(data);
    return 0;
  }
  int SyncFile(int) override { return 0; }
  int Close(int) override { return 0; }
  int Rename(const std::string& from, const std::string& to) override {
    const auto it = files.find(from);
    if (it == files.end())
      return ENOENT;
    std::string text = std::move(it->second);
    files.erase(it);
    files[to] = std::move(text);
    return 0;
  }
  int SyncDir(const std::string&) override { return 0; }
  int ReadFile(const std::string& path, std::size_t limit, std::string& out) override {
    const auto it = files.find(path);
    if (it == files.end())
      return ENOENT;
    if (it->second.size() > limit)
      return EFBIG;
    out = it->second;
    return 0;
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return files.count(to) ? EEXIST : Rename(from, to);
  }
  int LinkNoReplace(const std::string& from, const std::string& to) override {
    const auto it = files.find(from);
    if (it == files.end())
      return ENOENT;
    if (files.count(to))
      return EEXIST;
    files[to] = it->second;
    return 0;
  }
  int OpenForWrite(const std::string&, bool, int&) override { return EROFS; }
  int WriteFile(const std::string&, std::string_view) override { return EROFS; }
  int Remove(const std::string& path) override { return files.erase(path) ? 0 : ENOENT; }
  int MakeDirs(const std::string&, unsigned) override { return 0; }
  bool Exists(const std::string& path) override { return files.count(path) != 0; }

 private:
  std::vector<std::string> open_;  // by descriptor
};

// A duel's first seconds: long enough for launches, hits and bottles thrown at the walls.
constexpr long kRunFrames = 300;
constexpr std::string_view kTouchesMark = "\n#touches\n";
// Contact slop and a bottle's half size: how far past the walls a bottle may be seen.
constexpr float kArenaMargin = 0.5f;
// The shipped walls' half depth: a bottle placed farther off the screen plane starts beside the
// arena, not in it.
constexpr float kArenaHalfDepth = 3.0f;

// Taps on both halves of the screen, a press held and dragged, two fingers, and presses that
// reach one frame together.
constexpr std::string_view kStandardTouches =
    "0.1 click 300 900\n"
    "0.6 click 800 900\n"
    "1.0 down 500 1000\n"
    "1.2 drag 600 1100\n"
    "1.5 drag 100 200\n"
    "1.9 up 100 200\n"
    "2.2 click 540 960\n"
    "2.2 click 540 960\n"
    "2.2 click 540 960\n"
    "2.5 down 100 100 1\n"
    "2.6 down 900 100 2\n"
    "2.7 up 900 100 2\n"
    "2.8 up 100 100 1\n"
    "3.0 click 10 10\n"
    "3.4 click 1070 1910\n"
    "4.0 click 540 960\n";

// The folder the scene under test is written to (the runner reads scenes from files, and reloads
// them), removed when the process ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::string name = (std::filesystem::temp_directory_path() / "spinduel-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder in the temporary folder");
    path_ = name;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What encloses the arena in a scene file: the arena object's place and its walls, floor and
// ceiling, and the level manager that fits them. Null when the text is not plain JSON.
engine::Json ArenaData(std::string_view text) {
  const engine::Json scene = engine::Json::parse(text, nullptr, false);
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
    return nullptr;
  engine::Json arena = engine::Json::object();
  for (const engine::Json& o : scene["objects"]) {
    if (!o.is_object() || !o.contains("name"))
      continue;
    if (o["name"] == "LevelManager")
      arena["LevelManager"] = o;
    if (o["name"] == "Arena") {
      engine::Json place = o;
      place.erase("components");
      arena["Arena"] = place;
    }
  }
  return arena;
}

const std::string& ShippedScene() {
  static const std::string text =
      ReadText(std::filesystem::path(SPINDUEL_SOURCE_DIR) / "assets/scenes/duel.json");
  return text;
}

const engine::Json& ShippedArena() {
  static const engine::Json arena = ArenaData(ShippedScene());
  return arena;
}

// A message from outside text is one line a terminal shows as it is: UTF-8 without control
// characters (C0, DEL, C1), whatever bytes the input held.
bool OneEscapedLine(std::string_view what) {
  for (std::size_t i = 0; i < what.size();) {
    const std::size_t len = engine::Utf8Length(what, i);
    const auto c = static_cast<unsigned char>(what[i]);
    const bool c1 = len == 2 && c == 0xC2 && static_cast<unsigned char>(what[i + 1]) < 0xA0;
    if (len == 0 || c < 0x20 || c == 0x7F || c1)
      return false;
    i += len;
  }
  return true;
}

bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One bottle's frame: finite, and (with an arena to hold it) inside it if it started inside,
// for as long as it is in play (a shattered bottle's hidden body touches nothing and stays put).
void CheckBottle(const char* who, const app::BottleState& b, const app::DuelSnapshot& s,
                 bool arenaShipped, std::optional<bool>& startedInside, long frame) {
  if (!b.present)
    return;
  const std::string at = std::string(who) + " at frame " + std::to_string(frame);
  Require(Finite(b.pos) && Finite(b.vel), at + ": position or speed is not a finite number");
  if (!arenaShipped || b.hp <= 0 || !(s.arenaMax.x > s.arenaMin.x && s.arenaMax.y > s.arenaMin.y))
    return;
  const bool inside =
      b.pos.x >= s.arenaMin.x - kArenaMargin && b.pos.x <= s.arenaMax.x + kArenaMargin &&
      b.pos.y >= s.arenaMin.y - kArenaMargin && b.pos.y <= s.arenaMax.y + kArenaMargin;
  if (!startedInside)
    startedInside = inside && std::abs(b.pos.z) <= kArenaHalfDepth;
  Require(!*startedInside || inside, at + ": left the arena at (" + std::to_string(b.pos.x) + ", " +
                                         std::to_string(b.pos.y) + ")");
}

}  // namespace

void SceneLoaderInput(std::string_view data) {
  Mirthwell::RegisterGameTypes();
  std::vector<engine::FieldOverride> overrides;
  constexpr std::string_view kSet = "--set ";
  if (data.substr(0, kSet.size()) == kSet) {
    const std::size_t end = data.find('\n');
    const std::string text(data.substr(kSet.size(), end - kSet.size()));
    data = end == data.npos ? std::string_view() : data.substr(end + 1);
    try {
      overrides.push_back(engine::ParseOverride(text));
    } catch (const engine::SceneError& e) {
      Require(OneEscapedLine(e.what()), "override error not one escaped line");
      return;
    }
  }
  const std::string name = "fuzz.json";
  std::unique_ptr<engine::Scene> scene;
  try {
    scene = engine::LoadSceneFromText(std::string(data), name, overrides);
  } catch (const engine::SceneError& e) {
    const std::string_view what = e.what();
    Require(what.substr(0, name.size() + 2) == name + ": ", "error without the file name");
    Require(OneEscapedLine(what), "error not one escaped line");
    return;
  }
  // A loaded scene can always be written out again.
  const std::string dumped = engine::DumpScene(*scene).dump();
  Require(!dumped.empty(), "empty dump");
}

void SettingsReaderInput(std::string_view data) {
  engine::LogCapture log;
  // A path under a folder that is not there: the store looks at it (and finds nothing) before
  // reading through the in-memory folder.
  const std::string path = "/nonexistent-spinduel-fuzz/settings.json";
  MemoryFiles folder;
  folder.files[path] = data;
  engine::SettingsStore store(path, folder);
  // A file that was not taken whole is kept aside as it was, never silently dropped.
  if (!store.corruptCopy().empty()) {
    const auto kept = folder.files.find(store.corruptCopy());
    Require(kept != folder.files.end() && kept->second == data,
            "broken file reported as kept aside, but not kept as it was");
  }
  for (const auto& [key, value] : store.values())
    Require(store.GetInt(key, value == 0 ? 1 : 0) == value, "stored value reads back different");
  for (const engine::Log::Line& line : log.Lines())
    Require(OneEscapedLine(line.text), "log line not one escaped line");
}

void TouchScriptInput(std::string_view data) {
  const std::string name = "fuzz.txt";
  try {
    const engine::TouchScript script = engine::TouchScript::Parse(data, name);
    double last = 0;
    for (const engine::TouchScript::Event& e : script.events()) {
      Require(std::isfinite(e.time) && e.time >= last, "event times out of order");
      last = e.time;
    }
  } catch (const engine::TouchScriptError& e) {
    const std::string_view what = e.what();
    Require(what.substr(0, name.size() + 1) == name + ":", "error without the file name");
    Require(OneEscapedLine(what), "error not one escaped line");
  }
}

void SceneRunInput(std::string_view data) {
  static const ScratchDir scratch;
  std::string_view sceneText = data;
  std::string_view touchText = kStandardTouches;
  if (const std::size_t mark = data.rfind(kTouchesMark); mark != data.npos) {
    sceneText = data.substr(0, mark);
    touchText = data.substr(mark + kTouchesMark.size());
  }
  // Leading "--set" lines change the scene as the command line would; with nothing after them
  // they change the shipped scene, which keeps the fuzzer on the duel rather than the syntax.
  std::vector<engine::FieldOverride> overrides;
  bool arenaOverridden = false;
  constexpr std::string_view kSet = "--set ";
  while (sceneText.substr(0, kSet.size()) == kSet) {
    const std::size_t end = sceneText.find('\n');
    const std::string text(
        sceneText.substr(kSet.size(), end == sceneText.npos ? end : end - kSet.size()));
    sceneText = end == sceneText.npos ? std::string_view() : sceneText.substr(end + 1);
    try {
      overrides.push_back(engine::ParseOverride(text));
    } catch (const engine::SceneError&) {
      return;  // the scene loader's fuzzer checks override errors
    }
    const std::string& path = overrides.back().objectPath;
    arenaOverridden =
        arenaOverridden || path.rfind("Arena", 0) == 0 || path.rfind("LevelManager", 0) == 0;
  }
  if (sceneText.empty())
    sceneText = ShippedScene();
  app::RunConfig config;
  try {
    config.touches = engine::TouchScript::Parse(touchText, "touches");
  } catch (const engine::TouchScriptError&) {
    return;  // the touch script reader has a fuzzer of its own
  }
  const std::filesystem::path scenePath = scratch.path() / "scene.json";
  std::ofstream(scenePath, std::ios::binary | std::ios::trunc)
      .write(sceneText.data(), static_cast<std::streamsize>(sceneText.size()));

  // A run of its own, as a start of the program is, that prints only errors as the caller's.
  const engine::LogLevel printLevel = engine::Log::PrintLevel();
  engine::Context run;
  engine::ContextScope scope(run);
  engine::Log::SetPrintLevel(printLevel);
  Mirthwell::RegisterGameTypes();
  engine::LogCapture log;
  engine::Random::Seed(1);
  app::Services services(run, std::map<std::string, int32_t, std::less<>>{}, 1);
  std::unique_ptr<engine::SceneRunner> runner;
  try {
    runner = std::make_unique<engine::SceneRunner>(scenePath.string(), overrides);
  } catch (const engine::SceneError&) {
    return;  // refused at load: the scene loader's fuzzer checks how
  }
  const bool arenaShipped = !arenaOverridden && ArenaData(sceneText) == ShippedArena();
  std::optional<bool> playerInside, botInside;
  config.frames = kRunFrames;
  config.autoplay = true;
  config.afterFrame = [&](app::RunLoop& loop) {
    const app::DuelSnapshot s = app::SnapshotDuel(loop.scene());
    CheckBottle("the player's bottle", s.player, s, arenaShipped, playerInside, loop.frames());
    CheckBottle("the bot's bottle", s.bot, s, arenaShipped, botInside, loop.frames());
    return true;
  };
  app::RunLoop(*runner, std::move(config)).Run();
  runner.reset();
  Require(!log.Contains("not a finite number"), "the physics reset a body gone non-finite");
}

int RunFuzzInput(void (*target)(std::string_view), const uint8_t* data, std::size_t size) {
  // Each input a run of its own, as a start of the program is.
  engine::Context run;
  engine::ContextScope scope(run);
  // Warnings of rejected inputs would cost more than the parsing; captures still see them.
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  try {
    target({reinterpret_cast<const char*>(data), size});
  } catch (const FuzzFinding& f) {
    std::fprintf(stderr, "fuzz finding: %s\n", f.what());
    std::abort();
  }
  return 0;
}

}  // namespace fuzz
