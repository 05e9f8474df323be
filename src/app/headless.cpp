#include "app/headless.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "app/run_loop.h"
#include "app/run_plan.h"
#include "app/run_setup.h"
#include "app/services.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/platform/file_ops.h"
#include "engine/scene/scene_loader.h"

namespace app {
namespace {

bool WriteJsonFile(const std::string& path, const engine::Json& json) {
  // Invalid UTF-8 in a string is replaced; with the default handler dump would throw.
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

int RunHeadless(const Options& o) {
  // Everything this run holds, current on this thread until the run is over.
  engine::Context context;
  engine::ContextScope scope(context);
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  std::optional<RunPlan> plan = PlanRun(o);
  if (!plan)
    return 2;
  RunSetup run(context, o, std::move(*plan));
  if (!run.Open() || !run.LoadScene() || !run.OpenOutputs())
    return 2;
  Services& services = run.services();

  RunLoop loop(run.runner(), std::move(run.config()));
  loop.Run();

  int status = 0;
  if (!o.dump.empty() && !WriteJsonFile(o.dump, engine::DumpScene(run.runner().scene())))
    status = 1;
  if (!services.settings.Flush())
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
      loop.Summary(run.levelBefore(), services.settings.StoredInt("level", 1)).dump() + "\n";
  if (std::fwrite(summary.data(), 1, summary.size(), stdout) != summary.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "spinduel: cannot write the summary to standard output\n");
    status = 1;
  }
  return loop.replayFailed() ? 2 : status;
}

}  // namespace app
