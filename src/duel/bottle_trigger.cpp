/*
 * Describes the bottle's hit zone to the registry, with the collider as a required field.
 */
#include "duel/bottle_trigger.h"

#include "engine/scene/registry.h"

void BottleTrigger::Register(engine::Registry& r) {
  r.Add<BottleTrigger>("BottleTrigger")
      .Field("collider", &BottleTrigger::collider)
      .Required()
      .Field("isHead", &BottleTrigger::isHead);
}
