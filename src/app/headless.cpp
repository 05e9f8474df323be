#include "app/headless.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/run_loop.h"
#include "app/services.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_loader.h"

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

int RunHeadless(const Options& o) {
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  engine::Random::Seed(o.seed);
  engine::Screen::SetSize(o.screenWidth, o.screenHeight);
  engine::Time::Reset();

  RunConfig config;
  config.frames = o.frames;
  config.seconds =
      o.seconds ? o.seconds : (o.frames ? std::nullopt : std::optional(kDefaultCapSeconds));
  config.untilFinished = o.untilFinished;
  config.autoplay = o.autoplay;
  if (!LoadTouches(o, config))
    return 2;
  const std::unique_ptr<Services> services = Services::Open(o);
  if (!services)
    return 2;
  const int levelBefore = services->settings.GetInt("level", 1);
  std::unique_ptr<engine::SceneRunner> runner = StartScene(o);
  if (!runner || !OpenTrace(o, config))
    return 2;

  RunLoop loop(*runner, std::move(config));
  loop.Run();

  int status = 0;
  if (!o.dump.empty() && !WriteJsonFile(o.dump, engine::DumpScene(runner->scene())))
    status = 1;
  if (!services->settings.Flush())
    status = 1;
  if (loop.trace() && !loop.trace()->Finish()) {
    std::fprintf(stderr, "spinduel: cannot write %s\n", o.trace.c_str());
    status = 1;
  }
  std::cout << loop.Summary(levelBefore, services->settings.GetInt("level", 1)).dump() << std::endl;
  return status;
}

}  // namespace app
