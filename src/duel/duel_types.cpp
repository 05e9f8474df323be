#include "game/game_types.h"

namespace Mirthwell {

void RegisterDuelTypes(engine::Registry&) {}

}  // namespace Mirthwell
