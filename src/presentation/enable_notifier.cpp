/*
 * Registers the onEnable event so scene files can set its targets.
 */
#include "presentation/enable_notifier.h"

#include "engine/scene/registry.h"

void EnableNotifier::Register(engine::Registry& r) {
  r.Add<EnableNotifier>("EnableNotifier").Field("onEnable", &EnableNotifier::onEnable);
}
