#include "engine/scene/type_registration.h"

namespace engine {

void RegisterEffectTypes(Registry&) {}

}  // namespace engine
