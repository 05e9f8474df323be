#include "game/game_types.h"

namespace Mirthwell {

void RegisterFlowTypes(engine::Registry&) {}

}  // namespace Mirthwell
