// Coins that count: what a duel collects is banked with the level on a win and lost with a
// loss, the labels show it, and the coins hang where a flight reaches them and a slide does not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/autoplayer.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"
#include "game/coin_wallet.h"
#include "game/game_manager.h"
#include "game/progression_test_support.h"
#include "presentation/coin.h"
#include "presentation/ui_manager.h"

namespace {

using progression_test::Duel;

std::vector<Coin*> Coins(engine::Scene& scene) {
  std::vector<Coin*> out;
  for (engine::Component* c : scene.AllComponents()) {
    if (auto* coin = dynamic_cast<Coin*>(c))
      out.push_back(coin);
  }
  return out;
}

int CollectedCoins(engine::Scene& scene) {
  int n = 0;
  for (Coin* coin : Coins(scene))
    n += coin->coll->enabled() ? 0 : 1;
  return n;
}

std::string Label(engine::Scene& scene, const char* path) {
  return scene.Find(path)->GetComponent<engine::Text>()->text;
}

void Place(Duel& duel, glm::vec3 at, float tiltDegrees = 0) {
  engine::RigidBody& body = *duel.player().rigidbody;
  body.SetPosition(at);
  body.SetRotation(glm::angleAxis(glm::radians(tiltDegrees), glm::vec3(0, 0, 1)));
  body.SetVelocity(glm::vec3(0));
  body.SetAngularVelocity(glm::vec3(0));
}

// Puts the player's bottle on the first `count` coins in turn.
void Collect(Duel& duel, int count) {
  std::vector<Coin*> coins = Coins(duel.scene());
  ASSERT_GE(coins.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Place(duel, coins[i]->transform().position());
    duel.Frames(2);
  }
  ASSERT_EQ(CollectedCoins(duel.scene()), count);
}

TEST(CoinWallet, AWinBanksTheDuelsCoinsWithItsLevel) {
  struct Case {
    const char* settings;
    int collect;
    int level;
    int stored;
    const char* before;
    const char* won;
    const char* after;
  };
  const Case cases[] = {
      {"", 0, 2, 0, "COINS 0", "+0 COINS", "COINS 0"},
      {R"({"level": 3, "coins": 5})", 1, 4, 6, "COINS 5", "+1 COIN", "COINS 6"},
      {R"({"level": 3, "coins": 5})", 3, 4, 8, "COINS 5", "+3 COINS", "COINS 8"},
      // The total saturates rather than wrapping to a debt.
      {R"({"coins": 2147483646})", 2, 2, 2147483647, "COINS 2147483646", "+2 COINS",
       "COINS 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " collecting " + std::to_string(c.collect));
    Duel duel;
    duel.Load(c.settings);
    duel.Frames(1);
    EXPECT_EQ(Label(duel.scene(), "Canvas/mainMenu/CoinsText"), c.before);
    duel.Tap();
    Collect(duel, c.collect);
    duel.bot().ApplyDamage(100000);
    ASSERT_TRUE(GameManager::Instance()->PlayerWon());
    // On disk before the next frame, together.
    EXPECT_EQ(duel.StoredInt("level", -1), c.level);
    EXPECT_EQ(duel.StoredInt("coins", -1), c.stored);
    duel.Frames(90);
    ASSERT_EQ(UIManager::Instance()->ShownPanels(), std::vector<std::string>{"gameWinMenu"});
    EXPECT_EQ(Label(duel.scene(), "Canvas/gameWinMenu/Coins"), c.won);
    // The next duel's menu shows the new total.
    duel.Load("");
    duel.Frames(1);
    EXPECT_EQ(Label(duel.scene(), "Canvas/mainMenu/CoinsText"), c.after);
  }
}

// A strike that wins, inside a frame's physics: when that frame ends, a headless run (which
// writes on its own thread) has the level and the coins on disk already, and window play (on a
// worker) has started writing them.
TEST(CoinWallet, AWinIsOnDiskWhenItsFrameEnds) {
  Duel duel(/*writesOnWorker=*/false);
  duel.Load(R"({"level": 3, "coins": 5})");
  duel.Frames(1);
  duel.Tap();
  Collect(duel, 1);
  duel.bot().ApplyDamage(duel.bot().HitPoints() - 1);  // the next strike wins
  app::Autoplayer player;
  for (int frame = 0; frame < 60 * 60 && !GameManager::Instance()->HasGameFinished(); ++frame) {
    EXPECT_EQ(duel.OnDisk("level", -1), 3);
    player.BeforeFrame(duel.scene());
    duel.Frames(1);
  }
  ASSERT_TRUE(GameManager::Instance()->PlayerWon());
  EXPECT_EQ(duel.OnDisk("level", -1), 4);
  EXPECT_EQ(duel.OnDisk("coins", -1), 6);
}

TEST(CoinWallet, ALossBanksNothingEvenAtTheExitFlush) {
  Duel duel;
  duel.Load(R"({"level": 6, "coins": 5})");
  duel.Frames(1);
  duel.Tap();
  Collect(duel, 2);
  duel.player().ApplyDamage(100000);
  ASSERT_TRUE(GameManager::Instance()->HasGameFinished());
  ASSERT_FALSE(GameManager::Instance()->PlayerWon());
  duel.Frames(90);
  engine::SettingsStore::Current().Flush();
  EXPECT_EQ(duel.StoredInt("coins", -1), 5);
  EXPECT_EQ(duel.StoredInt("level", -1), 6);
  EXPECT_EQ(Label(duel.scene(), "Canvas/mainMenu/CoinsText"), "COINS 5");
}

TEST(CoinWallet, CoinsHangWhereAFlightReachesThemAndASlideDoesNot) {
  Duel duel;
  // Along the floor, upright and lying on either side, before the duel starts (no spin).
  duel.Load(
      "", {"Player/Bottle:PlayerController.gravity=0", "Player/Bottle:RigidBody.useGravity=false"});
  duel.Frames(1);
  for (float tilt : {0.0f, 90.0f, -90.0f}) {
    const float height = tilt == 0 ? 1.2f : 0.45f;
    for (float x = -5.5f; x <= 5.5f; x += 0.25f) {
      Place(duel, {x, height, 0}, tilt);
      duel.Frames(1);
    }
  }
  EXPECT_EQ(CollectedCoins(duel.scene()), 0);

  // Launched from where the bottle stands, at one angle or another, each coin is reached.
  const std::vector<std::string> noSpin = {"Player/Bottle:PlayerController.rotateSpeed=0"};
  duel.Load("", noSpin);
  const std::size_t coins = Coins(duel.scene()).size();
  ASSERT_GE(coins, 3u);
  std::vector<bool> reached(coins, false);
  for (float tilt = -60; tilt <= 60; tilt += 5) {
    duel.Load("", noSpin);
    duel.Frames(1);
    Place(duel, {-3, 1.2f, 0}, tilt);
    duel.Tap();
    duel.Frames(90);
    std::vector<Coin*> now = Coins(duel.scene());
    for (std::size_t i = 0; i < coins; ++i)
      reached[i] = reached[i] || !now[i]->coll->enabled();
  }
  for (std::size_t i = 0; i < coins; ++i)
    EXPECT_TRUE(reached[i]) << "no launch reaches coin " << i + 1;
}

}  // namespace
