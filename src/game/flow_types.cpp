#include "game/game_types.h"
#include "game/health_bar.h"

namespace Mirthwell {

void RegisterFlowTypes(engine::Registry& r) {
  r.Add<HealthBar>("HealthBar")
      .Field("fillImage", &HealthBar::fillImage)
      .Required()
      .Field("target", &HealthBar::target)
      .Field("offset", &HealthBar::offset);
}

}  // namespace Mirthwell
