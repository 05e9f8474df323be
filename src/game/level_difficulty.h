#pragma once

#include "engine/core/component.h"
#include "game/level_band.h"

namespace engine {
class Registry;
}

// Makes later levels harder: at start, the band of the duel's level sets the bot's schedule, its
// launch force and the impact speed of its full-strength strike, within the rules every duel
// keeps. Levels before the first band play with the bottles as the scene sets them up.
//
// It sits on the game manager's object, listed before the game manager, so that its start runs
// after the level has been read and before the bottles are set up for the duel.
class LevelDifficulty : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  LevelBandTable bands;

  // The band applied at start; null when none was (a level before the first band).
  const LevelBand* AppliedBand() const { return m_Applied; }

  void OnStart() override;

 private:
  const LevelBand* m_Applied = nullptr;
};
