#pragma once

namespace engine {

// Registers every component type of the engine (physics, UI, render data). Idempotent.
void RegisterEngineTypes();

}  // namespace engine
