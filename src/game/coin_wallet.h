#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "presentation/coin.h"

namespace engine {
class Registry;
}

// Counts the coins the player's bottle picks up in a duel and banks them on a win, in the stored
// "coins" total; a lost duel keeps none of them. The total shows on the main menu, the duel's
// count on the win panel.
//
// It sits on the game manager's object, listed before the game manager: the win reaches it first,
// so the coins join the level in the game manager's one flush and a crash can never store one
// without the other.
class CoinWallet : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::Text> totalText;
  engine::Handle<engine::Text> duelText;

  static constexpr const char* kKey = "coins";

  // The stored total as this duel began.
  int StoredTotal() const { return m_StoredTotal; }
  // Coins of this duel collected so far.
  int Collected() const;

  void OnCreate() override;
  void OnStart() override;

  // Reached through the event bus, on the game manager's object.
  void OnGameWin();

 private:
  int m_StoredTotal = 0;
  // The coins that were there to collect when the duel began.
  std::vector<engine::Handle<Coin>> m_Coins;
};
