#include "engine/render/draw_kinds.h"

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/drawn_poses.h"
#include "engine/render/light.h"
#include "engine/render/liquid_display.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/post_process_pass.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

template <class T>
uint32_t If(const Component& c, DrawKinds::Kind kind) {
  return dynamic_cast<const T*>(&c) ? kind : 0u;
}

uint32_t Classify(const Component& c) {
  return If<MeshRenderer>(c, DrawKinds::kMeshRenderer) | If<RigidBody>(c, DrawKinds::kRigidBody) |
         If<LiquidDisplay>(c, DrawKinds::kLiquidDisplay) |
         If<ParticleSystem>(c, DrawKinds::kParticleSystem) |
         If<BlobShadow>(c, DrawKinds::kBlobShadow) | If<Light>(c, DrawKinds::kLight) |
         If<Camera>(c, DrawKinds::kCamera) | If<Canvas>(c, DrawKinds::kCanvas) |
         If<CanvasGroup>(c, DrawKinds::kCanvasGroup) |
         If<RectTransform>(c, DrawKinds::kRectTransform) | If<Image>(c, DrawKinds::kImage) |
         If<Text>(c, DrawKinds::kText) | If<Selectable>(c, DrawKinds::kSelectable) |
         If<PostProcessPass>(c, DrawKinds::kPostProcessPass) |
         If<DrawnFollower>(c, DrawKinds::kDrawnFollower);
}

}  // namespace

uint32_t DrawKinds::Of(const Component& c) {
  const ComponentType* type = c.type();
  if (!type)
    return Classify(c);  // a class made in code and never registered: no key to keep it by
  Slot& slot = slots_[SlotOf(type)];
  if (slot.type == type)
    return slot.kind;
  const uint32_t kind = Classify(c);
  slot = {type, kind};
  if (++used_ * 2 > slots_.size())
    Grow();
  return kind;
}

std::size_t DrawKinds::SlotOf(const ComponentType* type) const {
  const std::size_t mask = slots_.size() - 1;
  // Fibonacci hashing spreads the aligned addresses over the table.
  std::size_t i =
      static_cast<std::size_t>((reinterpret_cast<uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 32) &
      mask;
  while (slots_[i].type && slots_[i].type != type)
    i = (i + 1) & mask;
  return i;
}

void DrawKinds::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot());
  for (const Slot& s : old) {
    if (s.type)
      slots_[SlotOf(s.type)] = s;
  }
}

const Component* DrawKinds::First(const SceneObject& object, Kind kind) {
  for (const auto& c : object.components()) {
    if ((Of(*c) & kind) && !c->IsDestroyed())
      return c.get();
  }
  return nullptr;
}

const Canvas* DrawKinds::RootCanvas(const SceneObject& object) {
  const Canvas* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (const Component* c = First(t->object(), kCanvas))
      root = static_cast<const Canvas*>(c);
  }
  return root;
}

}  // namespace engine
