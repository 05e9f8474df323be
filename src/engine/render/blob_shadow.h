#pragma once

#include "engine/core/component.h"

namespace engine {

class Registry;

// A soft dark patch on the floor under its object: it grounds a body without a shadow map. It
// shrinks and fades as the object rises, and is gone with the object. Plain data.
class BlobShadow : public Component {
 public:
  static void Register(Registry& registry);
  float radius = 0.7f;  // world units, at the floor
  float opacity = 0.35f;
  float floorY = 0.0f;       // world height of the surface it lies on
  float fadeHeight = 10.0f;  // height above the floor at which it is smallest and faintest

  // How strong and how big the patch is for an object whose centre is `height` above the floor:
  // full at the floor, down to 40% at fadeHeight and above.
  float Strength(float height) const;
};

}  // namespace engine
