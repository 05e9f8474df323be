/*
 * Adds LevelDifficulty and CoinWallet to the registry it is given, with their scene fields and
 * CoinWallet's OnGameWin as a named method.
 */
#include "game/coin_wallet.h"
#include "game/game_types.h"
#include "game/level_difficulty.h"

namespace Mirthwell {

void RegisterProgressionTypes(engine::Registry& r) {
  r.Add<LevelDifficulty>("LevelDifficulty").Field("bands", &LevelDifficulty::bands);
  r.Add<CoinWallet>("CoinWallet")
      .Field("totalText", &CoinWallet::totalText)
      .Field("duelText", &CoinWallet::duelText)
      .Method("OnGameWin", &CoinWallet::OnGameWin);
}

}  // namespace Mirthwell
