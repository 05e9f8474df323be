#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class Component;
class ComponentType;
class SceneObject;

// Which of the classes that drawing cares about a component is. A frame asks this of every
// component of the scene; dynamic_cast compares type names, so the answer is found once per
// component class (every component of one registered type has the same class) and kept.
class DrawKinds {
 public:
  enum Kind : uint32_t {
    kMeshRenderer = 1u << 0,
    kRigidBody = 1u << 1,
    kLiquidDisplay = 1u << 2,
    kParticleSystem = 1u << 3,
    kBlobShadow = 1u << 4,
    kLight = 1u << 5,
    kCamera = 1u << 6,
    kCanvas = 1u << 7,
    kCanvasGroup = 1u << 8,
    kRectTransform = 1u << 9,
    kImage = 1u << 10,
    kText = 1u << 11,
    kSelectable = 1u << 12,
    kPostProcessPass = 1u << 13,
    kDrawnFollower = 1u << 14,
  };
  uint32_t Of(const Component& c);
  // The object's first component of that kind not being destroyed, as GetComponent finds it.
  const Component* First(const SceneObject& object, Kind kind);
  // The outermost canvas among the object and its parents, as Canvas::RootOf finds it.
  const Canvas* RootCanvas(const SceneObject& object);

 private:
  // Open addressing on the type's address: a frame's few hundred look-ups stay a few
  // nanoseconds each, where a node-based map costs a division and a pointer chase apiece.
  struct Slot {
    const ComponentType* type = nullptr;
    uint32_t kind = 0;
  };
  std::size_t SlotOf(const ComponentType* type) const;
  void Grow();
  std::vector<Slot> slots_ = std::vector<Slot>(64);
  std::size_t used_ = 0;
};

}  // namespace engine
