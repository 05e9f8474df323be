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

namespace {

float ViewAspect() {
  const engine::Camera* camera = engine::Camera::Main();
  return camera ? camera->aspect() : engine::Screen::aspect();
}

}  // namespace

void LevelManager::GenerateLevel(int) {
  const float aspect = ViewAspect();
  const float x = (aspect / defaultAspectRatio) * right->transform().position().x;
  PlaceWalls(x);
  if (aspect > 0) {
    m_FittedAspect = aspect;
    m_RightXPerAspect = x / aspect;
  }
}

void LevelManager::CloseIn(float span, float drop) {
  if (!m_Closing) {
    m_Closing = true;
    m_CeilingY = top->transform().position().y;
  }
  m_Span = span;
  m_CeilingDrop = drop;
  PlaceWalls(m_FittedX);
}

void LevelManager::PlaceWalls(float fittedX) {
  m_FittedX = fittedX;
  const float x = fittedX * m_Span;
  engine::Transform& rightWall = right->transform();
  glm::vec3 r = rightWall.position();
  rightWall.SetPosition({x, r.y, r.z});

  engine::Transform& leftWall = left->transform();
  glm::vec3 l = leftWall.position();
  leftWall.SetPosition({-x, l.y, l.z});

  engine::Transform& ceiling = top->transform();
  glm::vec3 s = ceiling.localScale();
  ceiling.SetLocalScale({2 * x + 1, s.y, s.z});
  if (m_Closing) {
    glm::vec3 c = ceiling.position();
    ceiling.SetPosition({c.x, m_CeilingY - m_CeilingDrop, c.z});
  }
}

void LevelManager::OnFrame() {
  // A window resized or turned: the walls follow the new aspect, as the first fit placed them.
  if (m_FittedAspect > 0) {
    const float aspect = ViewAspect();
    if (aspect != m_FittedAspect && aspect > 0) {
      PlaceWalls(m_RightXPerAspect * aspect);
      m_FittedAspect = aspect;
    }
  }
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
