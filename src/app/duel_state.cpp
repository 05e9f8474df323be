#include "app/duel_state.h"

#include "duel/bot_controller.h"
#include "duel/player_controller.h"
#include "engine/physics/physics_world.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/sudden_death.h"
#include "presentation/ui_manager.h"

namespace app {
namespace {

// The program asks every frame; walking every component each time costs a third of a duel. The
// run keeps what was found last; the handle empties when its scene goes, and a check of the scene
// covers a new one at the same address.
template <class T>
struct LastFound {
  engine::Handle<T> handle;
};

template <class T>
const T* FindCached(const engine::Scene& scene) {
  engine::Handle<T>& cache = scene.context().Get<LastFound<T>>().handle;
  const T* found = cache.Get();
  if (found && &found->scene() == &scene && !found->IsDestroyed() && found->isActiveAndEnabled())
    return found;
  T* fresh = scene.FindComponent<T>();
  cache = fresh;
  return fresh;
}

const GameManager* FindGame(const engine::Scene& scene) {
  return FindCached<GameManager>(scene);
}

const UIManager* FindUi(const engine::Scene& scene) {
  return FindCached<UIManager>(scene);
}

// A null bottle gives the default state with present false. Without a rigid body, velocity and
// depth stay 0.
BottleState StateOf(const Bottle* bottle, bool measureDepth) {
  BottleState s;
  if (!bottle)
    return s;
  s.present = true;
  s.hp = static_cast<float>(bottle->HitPoints());
  s.maxHp = static_cast<float>(bottle->maxHitPoints);
  const engine::Transform& t = bottle->transform();
  s.pos = t.position();
  s.up = t.up();
  s.launches = bottle->Launches();
  if (const engine::RigidBody* body = bottle->rigidbody.Get()) {
    s.vel = body->velocity();
    if (!measureDepth)
      return s;
    if (const auto* world = bottle->scene().FindSystem<engine::PhysicsWorld>())
      s.depth = world->DeepestPenetration(*body);
  }
  return s;
}

engine::Json SummaryOf(const Bottle* bottle) {
  if (!bottle)
    return nullptr;
  return {{"hp", bottle->HitPoints()}, {"launches", bottle->Launches()}, {"hits", bottle->Hits()}};
}

bool Shown(const engine::Handle<engine::SceneObject>& panel) {
  const engine::SceneObject* o = panel.Get();
  return o && o->activeInHierarchy();
}

}  // namespace

DuelSummary SummarizeDuel(const engine::Scene& scene) {
  DuelSummary summary;
  const GameManager* game = FindGame(scene);
  if (!game)
    return summary;
  if (game->HasGameFinished())
    summary.result = game->PlayerWon() ? "won" : "lost";
  summary.player = SummaryOf(game->player.Get());
  summary.bot = SummaryOf(game->bot.Get());
  return summary;
}

namespace {

DuelSnapshot Bottles(const GameManager* game, bool measureDepth) {
  DuelSnapshot s;
  if (!game)
    return s;
  s.started = game->HasGameStarted();
  s.finished = game->HasGameFinished();
  s.won = game->PlayerWon();
  const SuddenDeath* sudden = SuddenDeath::Instance();
  s.suddenDeath = sudden && &sudden->scene() == &game->scene() && sudden->HasStarted();
  s.player = StateOf(game->player.Get(), measureDepth);
  s.bot = StateOf(game->bot.Get(), measureDepth);
  return s;
}

}  // namespace

DuelSnapshot BottlesOfDuel(const engine::Scene& scene) {
  return Bottles(FindGame(scene), false);
}

DuelSnapshot SnapshotDuel(const engine::Scene& scene) {
  const GameManager* game = FindGame(scene);
  DuelSnapshot s = Bottles(game, true);
  if (const UIManager* ui = FindUi(scene))
    s.panels = ui->ShownPanels();
  if (!game)
    return s;

  const LevelManager* level = game->levelManager.Get();
  if (level && level->left && level->right && level->top && level->floor) {
    const glm::vec4 box = level->Bounds();
    s.arenaMin = {box.x, box.y};
    s.arenaMax = {box.z, box.w};
  }
  return s;
}

// Looks at the panels, not at the game's finished flag, so the two can differ.
bool DuelFinishShown(const engine::Scene& scene) {
  const UIManager* ui = FindUi(scene);
  return ui && (Shown(ui->gameWinMenu) || Shown(ui->gameLoseMenu));
}

}  // namespace app
