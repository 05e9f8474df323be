#include "app/headless.h"

#include <cstdio>
#include <memory>

#include "app/run_loop.h"
#include "app/services.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/file_ops.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_loader.h"

namespace app {
namespace {

// Without a cap of its own a headless run stops after ten minutes of game time.
constexpr double kDefaultCapSeconds = 600;

bool WriteJsonFile(const std::string& path, const engine::Json& json) {
  const int err = engine::FileOps::Posix().WriteFile(
      path, json.dump(1, ' ', false, engine::Json::error_handler_t::replace) + "\n");
  if (err != 0) {
    std::fprintf(stderr, "spinduel: cannot write %s: %s\n", path.c_str(),
                 engine::FileErrorText(path, err).c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunHeadless(const Options& given) {
  Options o = given;
  RunConfig config;
  if (!OpenReplay(o, config))
    return 2;
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  engine::Random::Seed(o.seed);
  engine::Screen::SetSize(o.screenWidth, o.screenHeight);
  engine::Time::Reset();

  config.frames = o.frames;
  // A replay ends with its last frame.
  config.seconds =
      o.seconds || o.frames || config.replay ? o.seconds : std::optional(kDefaultCapSeconds);
  config.untilFinished = o.untilFinished;
  config.autoplay = o.autoplay;
  if (!LoadTouches(o, config))
    return 2;
  const std::unique_ptr<Services> services =
      config.replay ? std::make_unique<Services>(config.replay->header().settings, o.seed)
                    : Services::Open(o);
  if (!services)
    return 2;
  const int levelBefore = services->settings.GetInt("level", 1);
  const auto stored = services->settings.values();
  std::unique_ptr<engine::SceneRunner> runner = StartScene(o);
  if (!runner || !OpenTrace(o, config) ||
      (!o.record.empty() && !OpenRecord(o.record, o, o.seed, stored, config)))
    return 2;

  RunLoop loop(*runner, std::move(config));
  loop.Run();

  int status = 0;
  if (!o.dump.empty() && !WriteJsonFile(o.dump, engine::DumpScene(runner->scene())))
    status = 1;
  if (!services->settings.Flush())
    status = 1;
  if (loop.record() && !loop.record()->Finish()) {
    std::fprintf(stderr, "spinduel: cannot write %s\n", o.record.c_str());
    status = 1;
  }
  if (loop.trace() && !loop.trace()->Finish()) {
    std::fprintf(stderr, "spinduel: cannot write %s\n", o.trace.c_str());
    status = 1;
  }
  const std::string summary =
      loop.Summary(levelBefore, services->settings.StoredInt("level", 1)).dump() + "\n";
  if (std::fwrite(summary.data(), 1, summary.size(), stdout) != summary.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "spinduel: cannot write the summary to standard output\n");
    status = 1;
  }
  return loop.replayFailed() ? 2 : status;
}

}  // namespace app
