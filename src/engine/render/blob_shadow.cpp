/*
 * Turns height into a linear fade and exposes the patch's tuning to the registry.
 */
#include "engine/render/blob_shadow.h"
#include "engine/scene/registry.h"

#include <algorithm>

namespace engine {

float BlobShadow::Strength(float height) const {
  // Also keeps the division below from meeting zero.
  if (fadeHeight <= 0)
    return 1.0f;
  const float t = std::clamp(height / fadeHeight, 0.0f, 1.0f);
  // Height 5 with fadeHeight 10 gives 0.7.
  return 1.0f - 0.6f * t;
}

void BlobShadow::Register(Registry& r) {
  r.Add<BlobShadow>("BlobShadow")
      .Field("radius", &BlobShadow::radius)
      .Field("opacity", &BlobShadow::opacity)
      .Field("floorY", &BlobShadow::floorY)
      .Field("fadeHeight", &BlobShadow::fadeHeight);
}

}  // namespace engine
