#pragma once

#include "engine/scene/registry.h"

namespace engine {

// Each module registers its component types here; RegisterEngineTypes calls them all once.
void RegisterPhysicsTypes(Registry& registry);
void RegisterUiTypes(Registry& registry);
void RegisterRenderTypes(Registry& registry);
void RegisterEffectTypes(Registry& registry);

}  // namespace engine
