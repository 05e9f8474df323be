#include "game/game_types.h"

namespace Mirthwell {

void RegisterPresentationTypes(engine::Registry&) {}

}  // namespace Mirthwell
