#pragma once

#include <string_view>

#include "duel/bottle.h"
#include "engine/core/handle.h"
#include "util/current_instance.h"
#include "util/min_max.h"

namespace engine {
class Registry;
}

// The opponent's bottle: the player's bottle without the player. A schedule of bursts fires its
// launches; it holds a shot while low and tilted and spends one without launching near the top.
class BotController : public Bottle {
 public:
  static void Register(engine::Registry& registry);
  Mirthwell::MinMax burstRange{2, 4};
  Mirthwell::MinMax subShootInterval{0.1f, 0.5f};
  Mirthwell::MinMax burstInterval{2, 4};

  // The bot created last.
  static BotController* Instance() { return CurrentInstance<BotController>::Get(); }

  // The schedule as it stands: shots left in the burst, shots counted off (launched or spent)
  // and bursts drawn since Init (its own first burst not counted).
  int ShotsLeft() const { return m_ShotsLeft; }
  int Shots() const { return m_Shots; }
  int Bursts() const { return m_Bursts; }

  void Init() override;
  void OnCreate() override;

 protected:
  void AdvanceTimers(float dt) override;
  void AfterSpin(float dt) override;
  std::string_view DeathEvent() const override { return "GameWin"; }
  void OnHeadCollision(const engine::Contact& contact) override;
  void OnBodyCollision(const engine::Contact& contact) override;

 private:
  void ShootForward();

  int m_ShotsLeft = 0;
  float m_NextShotTime = 0;
  float m_NextBurstTime = 0;
  float m_ShotTimer = 0;
  float m_BurstTimer = 0;
  int m_Shots = 0;
  int m_Bursts = 0;
};
