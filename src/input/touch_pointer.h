#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"

namespace engine {
class Registry;
}

namespace Mirthwell::Input {

// Shows an image under the primary pointer while it is held (pointHolder in a pixel canvas).
class TouchPointer : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::SceneObject> pointHolder;
  engine::Handle<engine::Image> pointer;

  void OnFrame() override;
};

}  // namespace Mirthwell::Input
