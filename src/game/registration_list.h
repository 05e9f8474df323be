#pragma once

#include "engine/scene/registry.h"

namespace Mirthwell {

// Registers the engine's types and every component of the game, once.
void RegisterGameTypes();

}  // namespace Mirthwell
