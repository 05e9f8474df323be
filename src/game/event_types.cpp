/*
 * Registers the event bus by name alone; it gathers its listeners in OnCreate.
 */
#include "game/game_event_system.h"
#include "game/game_types.h"

namespace Mirthwell {

void RegisterEventTypes(engine::Registry& registry) {
  registry.Add<GameEventSystem>("GameEventSystem");
}

}  // namespace Mirthwell
