#pragma once

#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_loader.h"

namespace presentation_test {

// A scene from scene-file text with the game's types registered and a fresh clock, input and
// in-memory settings; woken and stepped at 60 frames per second.
class SceneFixture {
 public:
  explicit SceneFixture(const std::string& text);
  ~SceneFixture();

  engine::Scene& scene() { return *scene_; }
  engine::SceneObject& Find(const std::string& path);
  template <class T>
  T& Get(const std::string& path) {
    T* c = Find(path).GetComponent<T>();
    if (!c)
      throw std::runtime_error("no such component on " + path);
    return *c;
  }
  void Frames(int n, float dt = 1.0f / 60.0f);

 private:
  engine::SettingsStore settings_;
  std::unique_ptr<engine::Scene> scene_;
};

// The bundled duel scene, not yet awake, so a test can add objects first.
std::unique_ptr<engine::Scene> LoadDuelScene();

}  // namespace presentation_test
