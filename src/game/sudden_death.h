#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "game/level_manager.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

class Bottle;

// Makes every duel end. From `startTime` seconds of running duel the arena closes in, pushing the
// bottles together, and both bottles lose hit points on a steady beat: at least `drainDamage` a
// tick, more where a bottle would otherwise still stand `drainTime` seconds after the start, so
// one of them breaks by then whatever the player does. A banner on the HUD counts down to it and
// then says so. Before `startTime` it changes nothing at all: no rule, no draw, no physics.
//
// Ties: each tick drains the bottle with fewer hit points first, the player's when they are
// level. A bottle that breaks finishes the duel as any other death does, so the other is spared
// that tick; a duel nobody has pulled ahead in goes to the bot.
class SuddenDeath : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<LevelManager> levelManager;
  // The HUD's label for the countdown and the banner; may be empty.
  engine::Handle<engine::Text> banner;
  // What shows the closed-off part of the arena, switched on at the start; may be empty.
  engine::Handle<engine::SceneObject> closing;
  // Seconds of running duel (from the first tap) before it starts.
  float startTime = 60;
  // The banner counts down this many seconds before the start.
  float warningTime = 5;
  std::string warningText = "SUDDEN DEATH IN ";
  std::string bannerText = "SUDDEN DEATH";
  // Seconds the walls and the ceiling take to close in, and where they end: the side walls at
  // this share of their distance from the middle, the ceiling this many units lower.
  float closeTime = 20;
  float closedSpan = 0.6f;
  float ceilingDrop = 9;
  // The drain's beat, its least damage a tick, and the seconds after the start by which it has
  // taken every hit point.
  float drainInterval = 1;
  int drainDamage = 1;
  float drainTime = 50;

  // The sudden death of the current duel.
  static SuddenDeath* Instance() { return CurrentInstance<SuddenDeath>::Get(); }

  // Seconds the duel has been running (paused and finished time not counted).
  double RunningTime() const { return m_RunningTime; }
  // True from the frame it starts to the end of the duel.
  bool HasStarted() const { return m_Started; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

 private:
  // Both bottles' tick at `at` seconds of running duel, the one behind first.
  void Drain(double at);
  // What `bottle` loses at `at`: the least damage, or more to keep it on course for 0.
  int DrainOf(const Bottle& bottle, double at) const;
  void CloseArena();
  void ShowBanner();

  double m_RunningTime = 0;
  bool m_Started = false;
  bool m_Closed = false;
  double m_NextTick = 0;
};
