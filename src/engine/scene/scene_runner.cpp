#include "engine/scene/scene_runner.h"

#include "engine/core/log.h"

namespace engine {

SceneRunner::SceneRunner(std::string path, std::vector<FieldOverride> overrides)
    : path_(std::move(path)), overrides_(std::move(overrides)) {
  scene_ = LoadScene(path_, overrides_);
  scene_->Awake();
  loads_ = 1;
}

SceneRunner::~SceneRunner() = default;

void SceneRunner::Frame(float realDeltaSeconds, const std::function<void()>& afterTime) {
  scene_->BeginFrame(realDeltaSeconds);
  if (afterTime)
    afterTime();
  scene_->EndFrame();
  if (scene_->ReloadRequested())
    Reload();
}

void SceneRunner::Reload() {
  std::unique_ptr<Scene> next;
  try {
    next = LoadScene(path_, overrides_);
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
