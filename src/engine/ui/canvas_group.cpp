#include "engine/ui/canvas_group.h"

#include "engine/scene/registry.h"

namespace engine {

void CanvasGroup::Register(Registry& r) {
  r.Add<CanvasGroup>("CanvasGroup").Field("alpha", &CanvasGroup::alpha);
}

}  // namespace engine
