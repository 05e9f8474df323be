#include "engine/engine_types.h"

#include "engine/scene/type_registration.h"

namespace engine {

void RegisterEngineTypes() {
  static bool done = false;
  if (done)
    return;
  done = true;
  Registry& r = Registry::Global();
  RegisterPhysicsTypes(r);
  RegisterUiTypes(r);
  RegisterRenderTypes(r);
  RegisterEffectTypes(r);
}

}  // namespace engine
