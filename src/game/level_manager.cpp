#include "game/level_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "duel/bottle.h"
#include "duel/game_flow.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/registry.h"
#include "presentation/ui_manager.h"

void LevelManager::OnCreate() {
  CurrentInstance<LevelManager>::Publish(*this, *this);
  ArenaEdges::Publish(*this);
}

namespace {

float ViewAspect() {
  const engine::Camera* camera = engine::Camera::Main();
  return camera ? camera->aspect() : engine::Screen::aspect();
}

// The world extent of an unrotated box collider in x and y: (min x, min y, max x, max y).
glm::vec4 Extent(const engine::BoxCollider& box) {
  const glm::vec3 scale = box.transform().lossyScale();
  const glm::vec3 p = box.transform().position();
  const glm::vec2 c(p.x + box.center.x * scale.x, p.y + box.center.y * scale.y);
  const glm::vec2 h(0.5f * box.size.x * std::abs(scale.x), 0.5f * box.size.y * std::abs(scale.y));
  return {c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y};
}

// `v` within [lo, hi]; the middle when there is no room.
float ClampOrMiddle(float v, float lo, float hi) {
  return lo <= hi ? std::clamp(v, lo, hi) : 0.5f * (lo + hi);
}

}  // namespace

float LevelManager::FitAspect() const {
  return std::max(ViewAspect(), minAspectRatio);
}

void LevelManager::GenerateLevel(int) {
  const float aspect = FitAspect();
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
    const float aspect = FitAspect();
    if (aspect != m_FittedAspect && aspect > 0) {
      PlaceWalls(m_RightXPerAspect * aspect);
      m_FittedAspect = aspect;
      // Walls moved in over a bottle: it comes in with them now, not a frame later, and that is
      // play, not a fault.
      KeepBottlesInside(false);
    }
  }
  const GameFlow* game = GameFlow::Current();
  if (game && game->HasGameFinished() && game->PlayerWon()) {
    if (UIManager* ui = UIManager::Instance())
      ui->SetProgress(1);
  }
}

glm::vec4 LevelManager::Bounds() const {
  return {Extent(*left).z, Extent(*floor).w, Extent(*right).x, Extent(*top).y};
}

void LevelManager::OnPhysicsStep() {
  KeepBottlesInside(true);
}

void LevelManager::KeepBottlesInside(bool fault) {
  const GameFlow* game = GameFlow::Current();
  if (!game || !left || !right || !top || !floor)
    return;
  const glm::vec4 box = Bounds();
  if (Bottle* player = game->PlayerBottle())
    KeepInside(*player, box, fault ? &m_Reported[0] : nullptr);
  if (Bottle* bot = game->BotBottle())
    KeepInside(*bot, box, fault ? &m_Reported[1] : nullptr);
}

void LevelManager::KeepInside(Bottle& bottle, const glm::vec4& box, bool* reported) const {
  engine::RigidBody* body = bottle.rigidbody.Get();
  // A shattered bottle's body is hidden and held still: nothing to keep in.
  if (!body || !body->IsInWorld() || body->isKinematic)
    return;
  const glm::vec3 p = body->position();
  const float m = bottleHalfWidth;
  const bool outside = p.x < box.x - m || p.x > box.z + m || p.y < box.y - m || p.y > box.w + m;
  if (!outside)
    return;
  const float r = bottleReach;
  const glm::vec3 back(ClampOrMiddle(p.x, box.x + r, box.z - r),
                       ClampOrMiddle(p.y, box.y + r, box.w - r), p.z);
  body->SetPosition(back);
  body->SetVelocity(glm::vec3(0));
  body->SetAngularVelocity(glm::vec3(0));
  char text[256];
  std::snprintf(text, sizeof text,
                " was outside the arena at (%.2f, %.2f); put back inside at (%.2f, %.2f), at rest",
                p.x, p.y, back.x, back.y);
  const bool warn = reported && !*reported;
  engine::Log::Write(warn ? engine::LogLevel::Warning : engine::LogLevel::Debug, "arena",
                     bottle.gameObject().Path() + text);
  if (reported)
    *reported = true;
}

void LevelManager::Register(engine::Registry& r) {
  r.Add<LevelManager>("LevelManager")
      .Field("left", &LevelManager::left)
      .Required()
      .Field("right", &LevelManager::right)
      .Required()
      .Field("top", &LevelManager::top)
      .Required()
      .Field("floor", &LevelManager::floor)
      .Required()
      .Field("defaultAspectRatio", &LevelManager::defaultAspectRatio)
      .Field("minAspectRatio", &LevelManager::minAspectRatio)
      .Range(0.1, 10)
      .Field("bottleHalfWidth", &LevelManager::bottleHalfWidth)
      .Range(0, 100)
      .Field("bottleReach", &LevelManager::bottleReach)
      .Range(0, 100)
      .Field("topEdgeY", &LevelManager::topEdgeY)
      .Field("rightEdgeX", &LevelManager::rightEdgeX)
      .Method("GenerateLevel", &LevelManager::GenerateLevel);
}
