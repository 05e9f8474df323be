#include "game/progression_test_support.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "game/registration_list.h"

namespace progression_test {

Duel::Duel(bool writesOnWorker)
    : settingsPath_(dir_ / "settings.json"), writesOnWorker_(writesOnWorker) {
  engine::Analytics::SetCurrent(&analytics_);
  engine::Haptics::SetCurrent(&haptics_);
  // Every launch logs a line; only trouble belongs in the test's output.
  printLevel_ = engine::Log::PrintLevel();
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
}

// The scene goes first, while the services it may use are still installed. The current pointers
// are cleared here because the members they point to die right after this body.
Duel::~Duel() {
  runner_.reset();
  engine::SettingsStore::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::Haptics::SetCurrent(nullptr);
  engine::Log::SetPrintLevel(printLevel_);
}

void Duel::Load(const std::string& settings, const std::vector<std::string>& overrides) {
  runner_.reset();
  engine::SettingsStore::SetCurrent(nullptr);
  settings_.reset();
  if (!settings.empty())
    std::ofstream(settingsPath_) << settings;
  settings_ = std::make_unique<engine::SettingsStore>(settingsPath_, engine::FileOps::Posix(),
                                                      false, writesOnWorker_);
  engine::SettingsStore::SetCurrent(settings_.get());
  Mirthwell::RegisterGameTypes();
  engine::Random::Seed(3);
  engine::Screen::SetSize(1080, 1920);
  std::vector<engine::FieldOverride> parsed;
  for (const std::string& o : overrides)
    parsed.push_back(engine::ParseOverride(o));
  runner_ = std::make_unique<engine::SceneRunner>(
      std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json", parsed);
}

void Duel::Frames(int count) {
  for (int i = 0; i < count; ++i)
    runner_->Frame(1.0f / 60.0f);
}

void Duel::Tap() {
  engine::Input::QueuePointer({engine::PointerEvent::Kind::Down, 0, {540, 900}});
  Frames(1);
  engine::Input::QueuePointer({engine::PointerEvent::Kind::Up, 0, {540, 900}});
  Frames(1);
}

int Duel::StoredInt(const std::string& key, int fallback) const {
  if (settings_)
    settings_->WaitForFlush();
  return OnDisk(key, fallback);
}

int Duel::OnDisk(const std::string& key, int fallback) const {
  return engine::SettingsStore(settingsPath_).GetInt(key, fallback);
}

nlohmann::json DuelScene() {
  return nlohmann::json::parse(
      test_support::ReadText(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json"));
}

std::string WriteScene(const std::string& dir, const std::string& name, const nlohmann::json& j) {
  const std::string path = dir + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path) << j.dump();
  return path;
}

std::vector<std::string> TraceOf(const std::string& dir, const std::string& scene,
                                 const std::string& settings, int seed) {
  const std::string settingsPath = dir + "/trace-settings.json";
  const std::string tracePath = dir + "/trace.jsonl";
  std::ofstream(settingsPath) << settings;
  const std::string command = std::string(SPINDUEL_BIN) +
                              " --headless --autoplay --until-finished --seed " +
                              std::to_string(seed) + " --scene '" + scene + "' --settings '" +
                              settingsPath + "' --analytics '" + dir + "/trace-analytics.jsonl'" +
                              " --trace '" + tracePath + "' >/dev/null 2>&1";
  // A failed run gives an empty trace, so a caller comparing two traces should also check that
  // they are not empty.
  if (std::system(command.c_str()) != 0)
    return {};
  std::vector<std::string> frames;
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json record = nlohmann::json::parse(line);
    // The analytics lines carry the wall clock and a session id of their own.
    nlohmann::json log = nlohmann::json::array();
    for (const nlohmann::json& l : record["log"]) {
      // rfind from position 0 can match only at the start, so this is a prefix test.
      if (l.get<std::string>().rfind("analytics: ", 0) != 0)
        log.push_back(l);
    }
    record["log"] = log;
    frames.push_back(record.dump());
  }
  return frames;
}

}  // namespace progression_test
