#include "presentation/presentation_test_support.h"

#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_runner.h"
#include "game/registration_list.h"

namespace presentation_test {

SceneFixture::SceneFixture(const std::string& text) {
  Mirthwell::RegisterGameTypes();
  engine::SettingsStore::SetCurrent(&settings_);
  scene_ = engine::LoadSceneFromText(text, "test.json");
  scene_->Awake();
}

// The scene goes first, while settings_ is still the current store; clearing the pointer
// afterwards keeps it from dangling.
SceneFixture::~SceneFixture() {
  scene_.reset();
  engine::SettingsStore::SetCurrent(nullptr);
}

engine::SceneObject& SceneFixture::Find(const std::string& path) {
  engine::SceneObject* o = scene_->Find(path);
  if (!o)
    throw std::runtime_error("no object " + path);
  return *o;
}

void SceneFixture::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i)
    engine::PlayFrame(*scene_, dt);
}

// Installs no settings store, so the caller does that.
std::unique_ptr<engine::Scene> LoadDuelScene() {
  Mirthwell::RegisterGameTypes();
  return engine::LoadScene(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json");
}

}  // namespace presentation_test
