#include "app/headless.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/autoplayer.h"
#include "app/duel_state.h"
#include "app/services.h"
#include "app/trace_writer.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/touch_script.h"
#include "engine/scene/scene_runner.h"
#include "game/game_types.h"

namespace app {
namespace {

// Without a cap of its own a headless run stops after ten minutes of game time.
constexpr double kDefaultCapSeconds = 600;

bool WriteJsonFile(const std::string& path, const engine::Json& json) {
  std::ofstream out(path);
  out << json.dump(1) << "\n";
  out.flush();
  if (!out) {
    std::fprintf(stderr, "spinduel: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string DefaultScenePath() {
  const char* assets = std::getenv("SPINDUEL_ASSETS");
  std::string dir = assets && *assets ? assets : SPINDUEL_ASSET_DIR;
  return dir + "/scenes/duel.json";
}

std::unique_ptr<engine::SceneRunner> StartScene(const Options& o) {
  Mirthwell::RegisterGameTypes();
  try {
    return std::make_unique<engine::SceneRunner>(o.scene.empty() ? DefaultScenePath() : o.scene,
                                                 o.overrides);
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return nullptr;
  }
}

int RunHeadless(const Options& o) {
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  engine::Random::Seed(o.seed);
  engine::Screen::SetSize(o.screenWidth, o.screenHeight);
  engine::Time::Reset();

  std::optional<engine::TouchScript> touches;
  if (!o.input.empty()) {
    try {
      touches = engine::TouchScript::Load(o.input);
    } catch (const engine::TouchScriptError& e) {
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      return 2;
    }
  }

  const std::unique_ptr<Services> services = Services::Open(o);
  if (!services)
    return 2;
  engine::SettingsStore& settings = services->settings;
  const int levelBefore = settings.GetInt("level", 1);

  std::unique_ptr<engine::SceneRunner> runner = StartScene(o);
  if (!runner)
    return 2;

  std::unique_ptr<TraceWriter> trace;
  if (!o.trace.empty()) {
    try {
      trace = std::make_unique<TraceWriter>(o.trace);
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      return 2;
    }
  }
  std::unique_ptr<Autoplayer> autoplayer;
  if (o.autoplay)
    autoplayer = std::make_unique<Autoplayer>();

  const double capSeconds = o.seconds ? *o.seconds : (o.frames ? -1 : kDefaultCapSeconds);
  long frames = 0;
  while (true) {
    if (o.frames && frames >= *o.frames)
      break;
    if (capSeconds >= 0 && engine::Time::Now() >= capSeconds - 1e-9)
      break;
    if (o.untilFinished && DuelFinishShown(runner->scene()))
      break;
    int fps = engine::Time::TargetFrameRate() > 0 ? engine::Time::TargetFrameRate() : 60;
    if (autoplayer)
      autoplayer->BeforeFrame(runner->scene());
    runner->Frame(1.0f / static_cast<float>(fps), [&] {
      if (touches)
        touches->QueueDue(engine::Time::Now());
    });
    ++frames;
    if (trace)
      trace->Record(frames, runner->scene());
  }

  int status = 0;
  if (!o.dump.empty() && !WriteJsonFile(o.dump, engine::DumpScene(runner->scene())))
    status = 1;
  if (!settings.Flush())
    status = 1;
  if (trace && !trace->Finish()) {
    std::fprintf(stderr, "spinduel: cannot write %s\n", o.trace.c_str());
    status = 1;
  }

  DuelSummary summary = SummarizeDuel(runner->scene());
  engine::Json line = {{"frames", frames},
                       {"time", engine::Time::Now()},
                       {"result", summary.result},
                       {"player", summary.player},
                       {"bot", summary.bot},
                       {"level_before", levelBefore},
                       {"level_after", settings.GetInt("level", 1)},
                       {"duels", runner->loads()}};
  std::cout << line.dump() << std::endl;
  runner.reset();
  return status;
}

}  // namespace app
