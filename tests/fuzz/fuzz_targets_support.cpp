#include "fuzz/fuzz_targets_support.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/touch_script.h"
#include "engine/scene/scene_loader.h"
#include "game/game_types.h"

namespace fuzz {
namespace {

void Require(bool ok, const std::string& what) {
  if (!ok)
    throw FuzzFinding(what);
}

// Serves one file from memory, so each input costs no disk access; setting a broken file aside
// always succeeds.
class MemoryFile : public engine::FileOps {
 public:
  explicit MemoryFile(std::string_view text) : text_(text) {}
  int ReadFile(const std::string&, std::size_t limit, std::string& out) override {
    if (text_.size() > limit)
      return EFBIG;
    out.assign(text_);
    return 0;
  }
  int RenameNoReplace(const std::string&, const std::string&) override {
    ++renames;
    return 0;
  }
  int renames = 0;

 private:
  std::string_view text_;
};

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
      Require(std::string_view(e.what()).find('\n') == std::string_view::npos,
              "override error on more than one line");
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
    Require(what.find('\n') == what.npos, "error on more than one line");
    return;
  }
  // A loaded scene can always be written out again.
  const std::string dumped = engine::DumpScene(*scene).dump();
  Require(!dumped.empty(), "empty dump");
}

void SettingsReaderInput(std::string_view data) {
  engine::LogCapture log;
  MemoryFile file(data);
  engine::SettingsStore store("/settings.json", file);
  // A file that was not taken whole is kept aside, never silently dropped.
  if (!store.corruptCopy().empty())
    Require(file.renames > 0, "broken file reported as kept aside without a rename");
  for (const auto& [key, value] : store.values())
    Require(store.GetInt(key, value == 0 ? 1 : 0) == value, "stored value reads back different");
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
    Require(what.find('\n') == what.npos, "error on more than one line");
  }
}

int RunFuzzInput(void (*target)(std::string_view), const uint8_t* data, std::size_t size) {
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
