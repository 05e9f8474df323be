// The program killed without warning, again and again, while it wins level after level: the
// stored level must always read back cleanly as one the runs had reached, and never go back, and
// the coins banked with each win must always be stored together with its level.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/analytics.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/registry.h"
#include "soak/soak_duel_support.h"

namespace {

namespace fs = std::filesystem;

// The bot's bottle breaks at the first hit, so every duel is a quick win.
constexpr const char* kWeakBot = "Bot/Bottle:BotController.maxHitPoints=1";

// Centre of the finish panel's button, in pixels, as the program itself lays it out.
glm::vec2 NextButtonCentre(const fs::path& dir) {
  const fs::path dump = dir / "dump.json";
  soak::CommandOutput(std::string(SPINDUEL_BIN) + " --headless --frames 1 --settings '" +
                      (dir / "dump-settings.json").string() + "' --analytics '" +
                      (dir / "dump-analytics.jsonl").string() + "' --dump '" + dump.string() +
                      "' 2>/dev/null");
  std::ifstream in(dump);
  const engine::Json scene = engine::Json::parse(in, nullptr, false);
  if (scene.is_object()) {
    for (const engine::Json& o : scene["objects"]) {
      if (o["path"] != "Canvas/gameWinMenu/NextButton")
        continue;
      for (const engine::Json& c : o["components"]) {
        if (c["type"] == "RectTransform") {
          const engine::Json& r = c["fields"]["screenRect"];
          return {r[0].get<float>() + r[2].get<float>() / 2,
                  r[1].get<float>() + r[3].get<float>() / 2};
        }
      }
    }
  }
  return {-1, -1};
}

// The duel scene with one coin where the player's bottle stands, so every duel collects exactly
// one, the other coins out of reach, and no level bands to undo the weak bot.
fs::path OneCoinScene(const fs::path& dir) {
  std::ifstream in(soak::DuelScenePath());
  engine::Json scene = engine::Json::parse(in);
  for (engine::Json& o : scene["objects"]) {
    if (o["name"] == "Coins") {
      for (engine::Json& coin : o["children"])
        coin["position"] = {0, 40, 0};
      o["children"][0]["position"] = {-3, 1.2, 0};
    }
    if (!o.contains("components"))
      continue;
    for (engine::Json& c : o["components"]) {
      if (c["type"] == "LevelDifficulty")
        c["bands"] = engine::Json::array();
    }
  }
  const fs::path path = dir / "one-coin.json";
  std::ofstream(path) << scene.dump();
  return path;
}

pid_t Spawn(const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

TEST(LevelKill, RandomKillsNeverLoseResetOrTearTheStoredLevelAndCoins) {
  const fs::path dir = fs::temp_directory_path() / ("spinduel-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const glm::vec2 button = NextButtonCentre(dir);
  ASSERT_GE(button.x, 0) << "no Canvas/gameWinMenu/NextButton in the dump";

  // The autoplayer plays; this script keeps pressing where the next-level button shows up. Once
  // a second, so the spin (paused for half a second after every press) still turns the bottle
  // towards the bot between presses.
  const fs::path script = dir / "clicks.input";
  {
    std::ofstream out(script);
    for (int i = 1; i <= 600; ++i)
      out << i << " click " << button.x << " " << button.y << "\n";
  }
  const fs::path scene = OneCoinScene(dir);
  const std::string settingsPath = (dir / "settings.json").string();
  const std::string analyticsPath = (dir / "analytics.jsonl").string();
  const std::vector<std::string> run = {SPINDUEL_BIN,    "--headless", "--autoplay", "--input",
                                        script.string(), "--seconds",  "600",        "--scene",
                                        scene.string(),  "--settings", settingsPath, "--analytics",
                                        analyticsPath,   "--set",      kWeakBot};
  const char* sanitized = std::getenv("SPINDUEL_SANITIZED");
  // A run lives up to a few duels (far longer under the sanitizers, which start slowly).
  const bool slow = sanitized && *sanitized;
  const int kills = slow ? 40 : 300;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> lifeMicros(0, slow ? 1500000 : 150000);

  int stored = 1;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    const pid_t child = Spawn(run);
    ASSERT_GT(child, 0);
    usleep(static_cast<useconds_t>(lifeMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself, status " << status;

    engine::LogCapture log;
    engine::SettingsStore settings(settingsPath);
    ASSERT_TRUE(settings.corruptCopy().empty()) << "the stored settings were torn";
    ASSERT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    const int level = settings.GetInt("level", 1);
    // A level is reached once its duel has been started; winning it stores the next one.
    int started = 1;
    for (const engine::AnalyticsReport& r : engine::ReadAnalytics(analyticsPath).reports) {
      if (r.kind == engine::Analytics::kLevelStarted)
        started = std::max(started, std::atoi(r.level.c_str()));
    }
    ASSERT_GE(level, stored) << "the stored level went back";
    ASSERT_LE(level, started + 1) << "stored a level no run had reached";
    // One coin banked per win, in the same write as the level it won.
    ASSERT_EQ(settings.GetInt("coins", 0), level - 1) << "the coins and the level came apart";
    stored = level;
  }
  // Otherwise the kills all came before the first win and proved nothing.
  EXPECT_GT(stored, 1 + kills / 10);
  std::printf("%d kills survived, stored level %d and its coins\n", kills, stored);
  fs::remove_all(dir);
}

}  // namespace
