#include "engine/scene/type_registration.h"

namespace engine {

void RegisterUiTypes(Registry&) {}

}  // namespace engine
