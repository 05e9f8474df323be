#include "game/coin_wallet.h"

#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/registry.h"
#include "game/game_manager.h"

namespace {

std::string TotalLabel(int total) {
  return std::string("COINS ").append(std::to_string(total));
}

}  // namespace

void CoinWallet::OnCreate() {
  m_StoredTotal = engine::SettingsStore::Current().GetInt(kKey, 0);
}

void CoinWallet::OnStart() {
  m_Coins.clear();
  for (engine::Component* c : scene().AllComponents()) {
    auto* coin = dynamic_cast<Coin*>(c);
    if (coin && coin->coll && coin->coll->enabled())
      m_Coins.emplace_back(coin);
  }
  if (engine::Text* text = totalText.Get())
    text->text = TotalLabel(m_StoredTotal);
}

int CoinWallet::Collected() const {
  int count = 0;
  for (const engine::Handle<Coin>& coin : m_Coins) {
    // A coin turns its trigger off when it is collected, and nothing turns it back on.
    if (coin && coin->coll && !coin->coll->enabled())
      ++count;
  }
  return count;
}

void CoinWallet::OnGameWin() {
  const GameManager* game = GameManager::Instance();
  // The game manager marks the duel finished just before it flushes the level.
  const bool late = game && game->HasGameFinished();
  const int duel = Collected();
  const int total = m_StoredTotal > std::numeric_limits<int>::max() - duel
                        ? std::numeric_limits<int>::max()
                        : m_StoredTotal + duel;
  engine::SettingsStore& settings = engine::SettingsStore::Current();
  settings.SetInt(kKey, total);
  // Normally no flush here: the game manager flushes the level right after, and the coins go
  // with it. Reached after it, the coins still must not wait for a clean exit.
  if (late) {
    engine::Log::Error("CoinWallet on " + object().Path() +
                       ": the win reached it after GameManager; list it before GameManager so "
                       "that the level and the coins are stored in one write");
    settings.Flush();
  }
  if (engine::Text* text = duelText.Get())
    text->text =
        std::string("+").append(std::to_string(duel)).append(duel == 1 ? " COIN" : " COINS");
  if (engine::Text* text = totalText.Get())
    text->text = TotalLabel(total);
}

void CoinWallet::Register(engine::Registry& r) {
  r.Add<CoinWallet>("CoinWallet")
      .Field("totalText", &CoinWallet::totalText)
      .Field("duelText", &CoinWallet::duelText)
      .Method("OnGameWin", &CoinWallet::OnGameWin);
}
