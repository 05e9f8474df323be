#include "game/game_types.h"

namespace Mirthwell::Input {

void RegisterInputTypes(engine::Registry&) {}

}  // namespace Mirthwell::Input
