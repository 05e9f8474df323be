#include "app/run_setup.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/screen.h"
#include "engine/platform/touch_script.h"
#include "game/registration_list.h"

namespace app {
namespace {

// The text --set took, so that a replay can apply the same overrides.
std::string OverrideText(const engine::FieldOverride& o) {
  return o.objectPath + ":" + o.typeName + "." + o.field + "=" + o.value;
}

}  // namespace

std::unique_ptr<engine::SceneRunner> StartScene(
    engine::Context& context, const std::string& scene,
    const std::vector<engine::FieldOverride>& overrides) {
  Mirthwell::RegisterGameTypes();
  try {
    return std::make_unique<engine::SceneRunner>(scene, overrides, context);
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return nullptr;
  }
}

std::unique_ptr<ReplayWriter> StartRecord(
    const std::function<ReplayWriter::File()>& create, const RunPlan& plan,
    const std::map<std::string, int32_t, std::less<>>& stored) {
  ReplayHeader h;
  h.version = GameVersion();
  h.seed = plan.seed;
  h.sceneHash = SceneFileHash(plan.scene);
  h.screenWidth = engine::Screen::width();
  h.screenHeight = engine::Screen::height();
  h.settings = stored;
  for (const engine::FieldOverride& override : plan.overrides)
    h.overrides.push_back(OverrideText(override));
  h.startedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  // The file last, so that a header that cannot be made leaves none.
  return std::make_unique<ReplayWriter>(create(), h);
}

RunSetup::RunSetup(engine::Context& context, const Options& options, RunPlan plan)
    : context_(context), options_(options), plan_(std::move(plan)) {
  engine::Random::Seed(plan_.seed);
  if (plan_.screen != glm::ivec2(0))
    engine::Screen::SetSize(plan_.screen.x, plan_.screen.y);
  config_.frames = plan_.frames;
  config_.seconds = plan_.seconds;
  config_.untilFinished = plan_.untilFinished;
  config_.realClock = plan_.realClock;
  config_.autoplay = options_.autoplay;
  config_.speed = options_.speed;
  config_.replay = std::move(plan_.replay);
}

RunSetup::~RunSetup() = default;

bool RunSetup::Open() {
  if (!options_.input.empty()) {
    try {
      config_.touches = engine::TouchScript::Load(options_.input);
    } catch (const engine::TouchScriptError& e) {
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      return false;
    }
  }
  // A replay's run starts from the settings stored when it was made, and writes none.
  services_ = config_.replay ? std::make_unique<Services>(
                                   context_, config_.replay->header().settings, plan_.seed)
                             : Services::Open(context_, options_, plan_.seed);
  if (!services_)
    return false;
  levelBefore_ = services_->settings.GetInt("level", 1);
  stored_ = services_->settings.values();
  return true;
}

bool RunSetup::LoadScene() {
  runner_ = StartScene(context_, plan_.scene, plan_.overrides);
  return runner_ != nullptr;
}

bool RunSetup::OpenOutputs() {
  try {
    if (!options_.trace.empty())
      config_.trace = std::make_unique<TraceWriter>(options_.trace);
    if (!options_.record.empty())
      config_.record =
          StartRecord([&] { return ReplayWriter::Create(options_.record); }, plan_, stored_);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return false;
  }
  return true;
}

}  // namespace app
