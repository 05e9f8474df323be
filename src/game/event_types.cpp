#include "game/game_types.h"

namespace Mirthwell {

void RegisterEventTypes(engine::Registry&) {}

}  // namespace Mirthwell
