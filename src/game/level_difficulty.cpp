#include "game/level_difficulty.h"

#include "engine/core/log.h"
#include "engine/scene/registry.h"
#include "game/game_manager.h"

void LevelDifficulty::OnStart() {
  GameManager* game = GameManager::Instance();
  if (!game)
    return;
  const LevelBand* band = bands.Find(game->CurrentLevel());
  if (!band)
    return;
  PlayerController* player = game->player.Get();
  BotController* bot = game->bot.Get();
  if (!player || !bot)
    return;
  // Hit points are taken at the bottles' set-up: a band applied after it would show full bars
  // that are not full.
  if (player->HitPoints() != 0 || bot->HitPoints() != 0) {
    engine::Log::Error("LevelDifficulty on " + object().Path() +
                       ": the bottles were set up before the level's band could apply; list it "
                       "before GameManager on its object");
    return;
  }
  if (band->botBurstRange)
    bot->burstRange = *band->botBurstRange;
  if (band->botSubShootInterval)
    bot->subShootInterval = *band->botSubShootInterval;
  if (band->botBurstInterval)
    bot->burstInterval = *band->botBurstInterval;
  if (band->botMaxHitPoints)
    bot->maxHitPoints = *band->botMaxHitPoints;
  if (band->botShootForce)
    bot->shootForce = *band->botShootForce;
  if (band->botMaxDamageSpeed)
    bot->maxDamageSpeed = *band->botMaxDamageSpeed;
  if (band->playerMaxHitPoints)
    player->maxHitPoints = *band->playerMaxHitPoints;
  m_Applied = band;
}

void LevelDifficulty::Register(engine::Registry& r) {
  r.Add<LevelDifficulty>("LevelDifficulty").Field("bands", &LevelDifficulty::bands);
}
