/*
 * Adds four component types to the registry, giving each a name and its fields, and the two
 * controllers four methods besides. Fields that both controllers inherit from Bottle go through
 * the template helpers, so their names and ranges are written once for the player and the bot. The
 * order of calls matters: Required() and Range() name no field, so each has to follow directly
 * after the field it qualifies.
 */
#include "duel/bot_controller.h"
#include "duel/bottle_bar.h"
#include "duel/bottle_trigger.h"
#include "duel/player_controller.h"
#include "game/game_types.h"
#include "util/range_codecs.h"

namespace Mirthwell {
namespace {

// Faster launches knock the other bottle through the ceiling now and then (from about 100 on);
// the shipped bottles launch at 18.
constexpr double kMaxShootForce = 60;

// Registers a field that both bottles inherit, on the registry entry of one of them.
template <class T, class V>
void Shared(engine::TypeBuilder<T>& type, const char* name, V Bottle::*member) {
  // A pointer to a member of Bottle converts to a pointer to the same member of a class derived
  // from it, which is the form T's builder gets here. The `template` keyword is needed because the
  // builder's type depends on T.
  type.template Field<V>(name, static_cast<V T::*>(member));
}

// The tunables after the references, in the order both bottles list them.
template <class T>
void Motion(engine::TypeBuilder<T>& type) {
  constexpr double L = engine::kPhysicalLimit;
  Shared(type, "liquidLevelEqualsHealth", &Bottle::liquidLevelEqualsHealth);
  Shared(type, "maxSpeedX", &Bottle::maxSpeedX);
  // The speed cap and the cooldown start at zero, while shootForce, gravity and rotateSpeed below
  // may take either sign.
  type.Range(0, L);
  Shared(type, "shootForce", &Bottle::shootForce);
  type.Range(-kMaxShootForce, kMaxShootForce);
  Shared(type, "gravity", &Bottle::gravity);
  type.Range(-L, L);
  Shared(type, "cooldownTime", &Bottle::cooldownTime);
  type.Range(0, L);
  Shared(type, "rotateSpeed", &Bottle::rotateSpeed);
  type.Range(-L, L);
}

// Separate from Motion because the bot lists its three burst fields between the two groups, while
// the player goes straight from one to the other.
template <class T>
void Damage(engine::TypeBuilder<T>& type) {
  Shared(type, "maxHitPoints", &Bottle::maxHitPoints);
  Shared(type, "maxDamage", &Bottle::maxDamage);
  Shared(type, "maxDamageSpeed", &Bottle::maxDamageSpeed);
  Shared(type, "selfHeadDamageRatio", &Bottle::selfHeadDamageRatio);
}

template <class T>
void Zones(engine::TypeBuilder<T>& type) {
  Shared(type, "top", &Bottle::top);
  type.Required();
  Shared(type, "bottom", &Bottle::bottom);
  type.Required();
  Shared(type, "liquidVolume", &Bottle::liquidVolume);
}

// Separate from Damage because the player's own fields come between the two.
template <class T>
void ShotAngle(engine::TypeBuilder<T>& type) {
  Shared(type, "angleIncrement", &Bottle::angleIncrement);
  Shared(type, "maxShootAngle", &Bottle::maxShootAngle);
}

template <class T>
void Entry(engine::TypeBuilder<T>& type) {
  // The cast picks the ApplyDamage that takes a single int, so the name stays unambiguous beside
  // any overload.
  type.Method("Init", &T::Init)
      .Method("OnGameStart", &T::OnGameStart)
      .Method("ApplyDamage", static_cast<void (T::*)(int)>(&T::ApplyDamage))
      .Method("Die", &T::Die);
}

}  // namespace

void RegisterDuelTypes(engine::Registry& r) {
  r.Add<BottleBar>("BottleBar")
      .Field("bottle", &BottleBar::bottle)
      .Required()
      .Field("group", &BottleBar::group)
      .Required()
      .Field("hitPointsText", &BottleBar::hitPointsText)
      .Field("other", &BottleBar::other)
      .Field("glass", &BottleBar::glass)
      .Field("glassHalfExtents", &BottleBar::glassHalfExtents)
      .Field("gap", &BottleBar::gap)
      .Field("ceilingY", &BottleBar::ceilingY)
      .Field("halfArenaWidth", &BottleBar::halfArenaWidth);

  r.Add<BottleTrigger>("BottleTrigger")
      .Field("collider", &BottleTrigger::collider)
      .Required()
      .Field("isHead", &BottleTrigger::isHead);

  // The builder is kept in a variable because the helpers take it by reference and go on with the
  // same entry.
  auto player = r.Add<PlayerController>("PlayerController");
  Shared(player, "rigidbody", &Bottle::rigidbody);
  player.Required();
  Shared(player, "origBottle", &Bottle::origBottle);
  player.Required();
  Shared(player, "brokenBottle", &Bottle::brokenBottle);
  player.Required();
  Shared(player, "healthBar", &Bottle::healthBar);
  player.Required();
  Zones(player);
  Motion(player);
  Damage(player);
  // Only hitPart is required among these: PlayCamera() skips an animator that is not set.
  player.Field("selfBodyDamageRatio", &PlayerController::selfBodyDamageRatio)
      .Field("camAnim", &PlayerController::camAnim)
      .Field("camFAnim", &PlayerController::camFAnim)
      .Field("hitPart", &PlayerController::hitPart)
      .Required();
  ShotAngle(player);
  Entry(player);

  auto bot = r.Add<BotController>("BotController");
  // The bot lists healthBar before the two bottle objects and the player lists it after them, so
  // these four references are written out in each entry instead of in a helper.
  Shared(bot, "rigidbody", &Bottle::rigidbody);
  bot.Required();
  Shared(bot, "healthBar", &Bottle::healthBar);
  bot.Required();
  Shared(bot, "origBottle", &Bottle::origBottle);
  bot.Required();
  Shared(bot, "brokenBottle", &Bottle::brokenBottle);
  bot.Required();
  Zones(bot);
  Motion(bot);
  bot.Field("burstRange", &BotController::burstRange)
      .Field("subShootInterval", &BotController::subShootInterval)
      .Field("burstInterval", &BotController::burstInterval);
  Damage(bot);
  ShotAngle(bot);
  Entry(bot);
}

}  // namespace Mirthwell
