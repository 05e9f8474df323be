#pragma once

#include "engine/scene/registry.h"

namespace Mirthwell {

// Registers the engine's types and every component of the game, once.
void RegisterGameTypes();

void RegisterEventTypes(engine::Registry& registry);
namespace Input {
void RegisterInputTypes(engine::Registry& registry);
}

}  // namespace Mirthwell
