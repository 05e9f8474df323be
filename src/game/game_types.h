#pragma once

#include "engine/scene/registry.h"

namespace Mirthwell {

// Registers the engine's types and every component of the game, once.
void RegisterGameTypes();

void RegisterEventTypes(engine::Registry& registry);
// Game flow: GameManager, LevelManager, HealthBar.
void RegisterFlowTypes(engine::Registry& registry);
// What the levels change and what a win banks: LevelDifficulty, CoinWallet.
void RegisterProgressionTypes(engine::Registry& registry);
// The two bottles: PlayerController, BottleTrigger, BotController.
void RegisterDuelTypes(engine::Registry& registry);
// UI manager, its panels and the camera follow.
void RegisterPresentationTypes(engine::Registry& registry);
// Themes, particle presets, coins and the motion components.
void RegisterLookTypes(engine::Registry& registry);
// The sound bank and the sound preference.
void RegisterSoundTypes(engine::Registry& registry);
namespace Input {
void RegisterInputTypes(engine::Registry& registry);
}

}  // namespace Mirthwell
