#include "engine/scene/type_registration.h"

namespace engine {

void RegisterPhysicsTypes(Registry&) {}

}  // namespace engine
