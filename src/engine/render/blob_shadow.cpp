#include "engine/render/blob_shadow.h"

#include <algorithm>

namespace engine {

float BlobShadow::Strength(float height) const {
  if (fadeHeight <= 0)
    return 1.0f;
  const float t = std::clamp(height / fadeHeight, 0.0f, 1.0f);
  return 1.0f - 0.6f * t;
}

}  // namespace engine
