#include "game/game_types.h"

namespace Mirthwell {

void RegisterLookTypes(engine::Registry&) {}

}  // namespace Mirthwell
