#include "engine/scene/scene_runner.h"

#include "engine/core/log.h"
#include "engine/platform/input.h"

namespace engine {

void PlayFrame(Scene& scene, float realDeltaSeconds, const std::function<void()>& afterTime) {
  scene.BeginFrame(realDeltaSeconds);
  if (afterTime)
    afterTime();
  Input::Deliver();
  scene.EndFrame();
}

SceneRunner::SceneRunner(std::string path, std::vector<FieldOverride> overrides, Context& context)
    : context_(context), path_(std::move(path)), overrides_(std::move(overrides)) {
  scene_ = LoadScene(path_, overrides_, context_);
  scene_->Awake();
  loads_ = 1;
}

SceneRunner::~SceneRunner() = default;

void SceneRunner::Frame(float realDeltaSeconds, const std::function<void()>& afterTime) {
  PlayFrame(*scene_, realDeltaSeconds, afterTime);
  if (scene_->ReloadRequested())
    Reload();
}

void SceneRunner::Reload() {
  std::unique_ptr<Scene> next;
  try {
    next = LoadScene(path_, overrides_, context_);
  } catch (const SceneError& e) {
    Log::Error(std::string("reload failed, the current scene goes on: ") + e.what());
    scene_->CancelReload();
    return;
  }
  scene_.reset();
  scene_ = std::move(next);
  scene_->Awake();
  ++loads_;
  if (onLoaded_)
    onLoaded_(*scene_);
}

}  // namespace engine
