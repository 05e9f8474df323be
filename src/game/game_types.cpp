#include "game/game_types.h"

#include "engine/engine_types.h"

namespace Mirthwell {

void RegisterGameTypes() {
  static bool done = false;
  if (done)
    return;
  done = true;
  engine::RegisterEngineTypes();
  engine::Registry& r = engine::Registry::Global();
  RegisterEventTypes(r);
  Input::RegisterInputTypes(r);
  RegisterFlowTypes(r);
  RegisterProgressionTypes(r);
  RegisterDuelTypes(r);
  RegisterPresentationTypes(r);
  RegisterLookTypes(r);
  RegisterSoundTypes(r);
}

}  // namespace Mirthwell
