#include "soak/soak_duel_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/duel_state.h"
#include "app/run_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/touch_script.h"
#include "engine/scene/scene_runner.h"
#include "game/game_event_system.h"
#include "game/registration_list.h"
#include "soak/duel_checker_support.h"
#include "support/fresh_context_support.h"

namespace soak {
namespace {

// A trapped invalid operation kills the process; the handler says which duel it was first.
struct TrapReport {
  std::string note;
  std::string scriptPath;
  std::string script;
};
// Global because a signal handler is given nothing but the signal number. PlaySoakDuel refills it
// before each duel.
TrapReport g_trap;

// Uses only plain system calls on strings built beforehand: allocating memory or using stdio
// inside a signal handler could deadlock or corrupt the heap.
void OnTrap(int signal) {
  constexpr char kHead[] = "\nsoak: floating-point invalid operation (SIGFPE) in this duel:\n";
  // The length leaves out the terminating zero; n exists only to take the results of write.
  [[maybe_unused]] ssize_t n = write(2, kHead, sizeof kHead - 1);
  n = write(2, g_trap.note.data(), g_trap.note.size());
  const int fd = open(g_trap.scriptPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    n = write(fd, g_trap.script.data(), g_trap.script.size());
    close(fd);
  }
  std::signal(signal, SIG_DFL);  // the faulting instruction runs again and ends the process
}

// Depends on the seed alone, so the note, the handler and an ordinary failure all name the same
// file: seed 42 gives seed-42.input. It also creates the folder, which the handler therefore need
// not do. An error there is ignored and costs only the saved copy, as the note carries the script
// too.
std::string ScriptPath(uint64_t seed) {
  const auto dir = std::filesystem::temp_directory_path() / "spinduel-soak";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return (dir / ("seed-" + std::to_string(seed) + ".input")).string();
}

// Invalid operations raise SIGFPE only while the game's own frame runs.
class TrapInvalid {
 public:
  // Catches operations that create a NaN, such as 0/0. Arithmetic on an existing quiet NaN raises
  // nothing, and neither does overflow to infinity, so CheckFinite is still needed after each
  // frame.
  TrapInvalid() { feenableexcept(FE_INVALID); }
  ~TrapInvalid() {
    fedisableexcept(FE_INVALID);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
};

// The process-wide services the game reaches, fresh for each duel and put back afterwards.
class DuelServices {
 public:
  // The observer holds the checker by reference, so the checker must outlive this object;
  // PlaySoakDuel declares it first for that reason.
  DuelServices(DuelChecker& checker) {
    engine::SettingsStore::SetCurrent(&settings_);
    engine::Analytics::SetCurrent(&analytics_);
    engine::Haptics::SetCurrent(&haptics_);
    Mirthwell::GameEventSystem::SetRaiseObserver(
        [&checker](std::string_view name) { checker.OnEvent(name); });
  }
  // Runs before the members are destroyed, so no global is left pointing at a dead service.
  ~DuelServices() {
    Mirthwell::GameEventSystem::SetRaiseObserver(nullptr);
    engine::Haptics::SetCurrent(nullptr);
    engine::Analytics::SetCurrent(nullptr);
    engine::SettingsStore::SetCurrent(nullptr);
  }
  engine::Haptics& haptics() { return haptics_; }

 private:
  engine::SettingsStore settings_;
  engine::Analytics analytics_;
  engine::Haptics haptics_;
};

}  // namespace

std::string DuelScenePath() {
  return std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json";
}

// A command that cannot be started gives an empty string, and the exit status is dropped, so
// callers have to judge by the text.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
      out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string ReplayNote(uint64_t seed, const std::string& script, double capSeconds) {
  const std::string path = ScriptPath(seed);
  char cap[32];
  // %g prints a cap of 90 as 90, but keeps only six significant digits.
  std::snprintf(cap, sizeof cap, "%g", capSeconds);
  return "  seed " + std::to_string(seed) + ", script in " + path +
         "\n  replay: spinduel --headless --seed " + std::to_string(seed) + " --input " + path +
         " --until-finished --seconds " + cap +
         " --settings \"$(mktemp -u)\" --analytics \"$(mktemp -u)\" --trace trace.jsonl\n"
         "  --- script ---\n" +
         script + "  --- end ---\n";
}

SoakDuelResult PlaySoakDuel(const std::string& scenePath, uint64_t seed, const std::string& script,
                            double capSeconds) {
  g_trap = {ReplayNote(seed, script, capSeconds), ScriptPath(seed), script};
  static const bool installed = [] {
    std::signal(SIGFPE, OnTrap);
    return true;
  }();
  (void)installed;

  SoakDuelResult out;
  auto fail = [&](const std::string& what) {
    out.ok = false;
    out.failure =
        "frame " + std::to_string(out.frames) + ", t " + std::to_string(out.time) + " s: " + what;
    std::ofstream(ScriptPath(seed)) << script;
  };

  // The same start as the headless program's, on a run of its own.
  test_support::FreshRun run;
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  engine::Random::Seed(seed);
  engine::Screen::SetSize(kScreenWidth, kScreenHeight);
  DuelChecker checker;
  DuelServices services(checker);
  Mirthwell::RegisterGameTypes();
  engine::LogCapture log;

  std::optional<engine::TouchScript> touches;
  try {
    touches = engine::TouchScript::Parse(script, ScriptPath(seed));
  } catch (const engine::TouchScriptError& e) {
    fail(std::string("script refused: ") + e.what());
    return out;
  }
  std::unique_ptr<engine::SceneRunner> runner;
  try {
    runner = std::make_unique<engine::SceneRunner>(scenePath, std::vector<engine::FieldOverride>{});
  } catch (const std::exception& e) {
    fail(std::string("scene did not load: ") + e.what());
    return out;
  }

  // The program's own loop, each frame checked after it ran.
  app::RunConfig config;
  config.seconds = capSeconds;
  config.untilFinished = true;
  config.touches = std::move(touches);
  std::optional<TrapInvalid> trap;
  config.beforeFrame = [&] {
    trap.emplace();
    return true;
  };
  bool broken = false;
  config.afterFrame = [&](app::RunLoop& loop) {
    trap.reset();
    ++out.frames;
    out.time = engine::Time::Now();
    services.haptics().Take();
    for (const engine::Log::Line& line : log.Take()) {
      if (line.level == engine::LogLevel::Error)
        checker.Fail("error logged: " + line.text);
    }
    const app::DuelSnapshot s = app::SnapshotDuel(loop.scene());
    if (!checker.AfterFrame(s, out.time) || !checker.CheckFinite(loop.scene())) {
      broken = true;
      return false;
    }
    out.result = s.finished ? (s.won ? "won" : "lost") : "none";
    return true;
  };
  app::RunLoop loop(*runner, std::move(config));
  try {
    loop.Run();
  } catch (const std::exception& e) {
    trap.reset();
    fail(std::string("frame threw: ") + e.what());
    return out;
  }
  if (broken) {
    fail(checker.failure());
    return out;
  }
  if (!checker.AtEnd(app::SnapshotDuel(runner->scene()), out.time))
    fail(checker.failure());
  const app::DuelSummary summary = app::SummarizeDuel(runner->scene());
  out.player = summary.player;
  out.bot = summary.bot;
  return out;
}

}  // namespace soak
