#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/scene/scene_loader.h"

namespace engine {

// One frame of a scene as the runner plays it: time, then the platform's input (frame step 2),
// then the rest of the frame. `afterTime` runs once the frame's game time is known and before
// input is taken (touch scripts queue their events there). For scenes built in code too.
void PlayFrame(Scene& scene, float realDeltaSeconds, const std::function<void()>& afterTime = {});

// Owns the running scene and carries out reload requests between frames: the next scene is read
// and checked first, then the old one is torn down, then the new one wakes, so the current
// instances a scene publishes never outlive it and a broken file leaves the old scene running.
class SceneRunner {
 public:
  // Loads and wakes the first scene of the run `context` (current on this thread while the
  // runner loads and plays); throws SceneError on bad data.
  SceneRunner(std::string path, std::vector<FieldOverride> overrides,
              Context& context = Context::Current());
  ~SceneRunner();

  Scene& scene() { return *scene_; }
  Context& context() const { return context_; }
  const std::string& path() const { return path_; }
  // Scenes loaded so far, the first included.
  int loads() const { return loads_; }

  // One frame; `afterTime` runs once the frame's game time is known and before input is taken
  // (touch scripts queue their events there). A requested reload happens after the frame.
  void Frame(float realDeltaSeconds, const std::function<void()>& afterTime = {});
  // Called after each reloaded scene has woken.
  void SetOnLoaded(std::function<void(Scene&)> onLoaded) { onLoaded_ = std::move(onLoaded); }
  void Reload();

 private:
  Context& context_;
  std::string path_;
  std::vector<FieldOverride> overrides_;
  std::unique_ptr<Scene> scene_;
  std::function<void(Scene&)> onLoaded_;
  int loads_ = 0;
};

}  // namespace engine
