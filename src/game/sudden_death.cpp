#include "game/sudden_death.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/registry.h"
#include "game/game_manager.h"

void SuddenDeath::OnCreate() {
  CurrentInstance<SuddenDeath>::Publish(*this, *this);
}

void SuddenDeath::OnDestroy() {
  CurrentInstance<SuddenDeath>::Withdraw(*this);
}

void SuddenDeath::OnFrame() {
  const GameManager* game = GameManager::Instance();
  if (!game || !game->HasGameStarted())
    return;
  if (game->HasGameFinished()) {
    if (banner)
      banner->gameObject().SetActive(false);
    return;
  }
  m_RunningTime += engine::Time::DeltaTime();
  if (!m_Started && m_RunningTime >= startTime) {
    m_Started = true;
    m_NextTick = startTime + drainInterval;
    if (closing)
      closing->SetActive(true);
    engine::Log::Info("sudden death", "the arena closes in and both bottles drain");
  }
  ShowBanner();
  if (!m_Started)
    return;
  CloseArena();
  // Every tick that is due, in case one frame spans several; each stops once the duel is over.
  while (m_NextTick <= m_RunningTime && !game->HasGameFinished()) {
    Drain(m_NextTick);
    m_NextTick += drainInterval;
  }
}

void SuddenDeath::ShowBanner() {
  if (!banner)
    return;
  const double left = startTime - m_RunningTime;
  if (!m_Started && left > warningTime)
    return;
  banner->gameObject().SetActive(true);
  std::string text =
      m_Started ? bannerText : warningText + std::to_string(static_cast<int>(std::ceil(left)));
  if (banner->text != text)
    banner->text = std::move(text);
}

void SuddenDeath::CloseArena() {
  // Once closed, the walls are left where they are: each move makes the physics take them in
  // again.
  if (!levelManager || m_Closed)
    return;
  const float t =
      closeTime > 0
          ? std::clamp(static_cast<float>((m_RunningTime - startTime) / closeTime), 0.0f, 1.0f)
          : 1.0f;
  // Eased at both ends, so the walls set off and arrive gently rather than with a jolt.
  const float s = t * t * (3 - 2 * t);
  levelManager->CloseIn(1 - s * (1 - closedSpan), s * ceilingDrop);
  m_Closed = t >= 1;
}

int SuddenDeath::DrainOf(const Bottle& bottle, double at) const {
  // The hit points a bottle may keep at `at`: all of them at the start, none `drainTime` later.
  // Taken off whole, product first, so a tick on the beat is exact (49 of 50 s of 100 leaves 2).
  const double most = bottle.maxHitPoints;
  const double taken = std::clamp(std::floor(most * (at - startTime) / drainTime), 0.0, most);
  const int allowed = static_cast<int>(most - taken);
  return std::max(drainDamage, bottle.HitPoints() - allowed);
}

void SuddenDeath::Drain(double at) {
  GameManager* game = GameManager::Instance();
  Bottle* first = game->player.Get();
  Bottle* second = game->bot.Get();
  if (!first || !second)
    return;
  if (second->HitPoints() < first->HitPoints())
    std::swap(first, second);
  // Worked out before either is drained, so the order decides only who breaks first.
  const int firstDamage = DrainOf(*first, at);
  const int secondDamage = DrainOf(*second, at);
  // Not a hit: nobody struck. A breaking bottle finishes the duel inside this call, and the
  // second call then changes nothing.
  first->ApplyDamage(firstDamage);
  second->ApplyDamage(secondDamage);
}

void SuddenDeath::Register(engine::Registry& r) {
  constexpr double kLongest = 86400;
  r.Add<SuddenDeath>("SuddenDeath")
      .Field("levelManager", &SuddenDeath::levelManager)
      .Required()
      .Field("banner", &SuddenDeath::banner)
      .Field("closing", &SuddenDeath::closing)
      .Field("startTime", &SuddenDeath::startTime)
      .Range(0, kLongest)
      .Field("warningTime", &SuddenDeath::warningTime)
      .Range(0, kLongest)
      .Field("warningText", &SuddenDeath::warningText)
      .Field("bannerText", &SuddenDeath::bannerText)
      .Field("closeTime", &SuddenDeath::closeTime)
      .Range(0, kLongest)
      // Past these the bottles would have no room left to spin between the walls or under the
      // ceiling.
      .Field("closedSpan", &SuddenDeath::closedSpan)
      .Range(0.4, 1)
      .Field("ceilingDrop", &SuddenDeath::ceilingDrop)
      .Range(0, 12)
      // A beat of at least a frame, so a frame's ticks stay few.
      .Field("drainInterval", &SuddenDeath::drainInterval)
      .Range(1.0 / 60, kLongest)
      .Field("drainDamage", &SuddenDeath::drainDamage)
      .Range(1, 10)
      .Field("drainTime", &SuddenDeath::drainTime)
      .Range(1.0 / 60, kLongest);
}
