#include "game/level_manager.h"

#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/registry.h"
#include "game/game_manager.h"
#include "presentation/ui_manager.h"

void LevelManager::OnCreate() {
  s_Instance = this;
}

void LevelManager::GenerateLevel(int) {
  const engine::Camera* camera = engine::Camera::Main();
  const float aspect = camera ? camera->aspect() : engine::Screen::aspect();

  engine::Transform& rightWall = right->transform();
  glm::vec3 r = rightWall.position();
  const float x = (aspect / defaultAspectRatio) * r.x;
  rightWall.SetPosition({x, r.y, r.z});

  engine::Transform& leftWall = left->transform();
  glm::vec3 l = leftWall.position();
  leftWall.SetPosition({-x, l.y, l.z});

  engine::Transform& ceiling = top->transform();
  glm::vec3 s = ceiling.localScale();
  ceiling.SetLocalScale({2 * x + 1, s.y, s.z});
}

void LevelManager::OnFrame() {
  const GameManager* gm = GameManager::Instance();
  if (gm && gm->HasGameFinished() && gm->PlayerWon()) {
    if (UIManager* ui = UIManager::Instance())
      ui->SetProgress(1);
  }
}

void LevelManager::Register(engine::Registry& r) {
  r.Add<LevelManager>("LevelManager")
      .Field("left", &LevelManager::left)
      .Required()
      .Field("right", &LevelManager::right)
      .Required()
      .Field("top", &LevelManager::top)
      .Required()
      .Field("defaultAspectRatio", &LevelManager::defaultAspectRatio)
      .Field("topEdgeY", &LevelManager::topEdgeY)
      .Field("rightEdgeX", &LevelManager::rightEdgeX)
      .Method("GenerateLevel", &LevelManager::GenerateLevel);
}
