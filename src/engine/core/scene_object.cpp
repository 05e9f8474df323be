/*
 * Binds components to a scene node, keeps the node's effective active state and delivers named
 * messages to its components. The object's own switch and the parent's state combine into a cached
 * flag; switching or reparenting recomputes it and descends the tree only where the result
 * differs. The scene is told of new components and of those whose object turns on or off.
 */
#include "engine/core/scene_object.h"

#include <string>

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::Path() const {
  std::string path = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) {
    // Prepends one ancestor per step: "C", then "B/C", then "A/B/C".
    path = t->object().name() + "/" + path;
  }
  return path;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, const ComponentType* type) {
  Component& c = *component;
  c.object_ = this;
  // Without a given type, the lookup goes by the component's dynamic type. If that finds nothing,
  // the hooks AddComponent took from the static type stay in place.
  c.type_ = type ? type : ComponentType::Of(typeid(c));
  if (c.type_)
    c.hooks_ = c.type_->hooks();
  // The move transfers only the pointer, so c stays valid. The component is owned and bound before
  // the scene sees it.
  components_.push_back(std::move(component));
  scene_->Register(c);
  return c;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active)
    return;
  activeSelf_ = active;
  const Transform* parent = transform_.parent();
  // Under an inactive parent the result stays false, so the switch is stored but no component is
  // notified.
  UpdateActiveInHierarchy(parent ? parent->object().activeInHierarchy() : true);
}

void SceneObject::OnParentChanged() {
  const Transform* parent = transform_.parent();
  scene_->KeepRootsListed(*this);
  scene_->structureChanged_ = true;
  UpdateActiveInHierarchy(parent ? parent->object().activeInHierarchy() : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_ && !scene_->IsTemplate(*this);
  if (now == activeInHierarchy_) {
    // Children may still differ if only they changed; nothing to do from here.
    return;
  }
  activeInHierarchy_ = now;
  // Parents first on the way up, children first on the way down, as a player would expect
  // (a child's OnDisable still sees its parent intact).
  if (now) {
    for (std::size_t i = 0; i < components_.size(); ++i)
      scene_->ComponentActivated(*components_[i]);
    for (Transform* child : transform_.children())
      child->object().UpdateActiveInHierarchy(true);
  } else {
    for (Transform* child : transform_.children())
      child->object().UpdateActiveInHierarchy(false);
    for (std::size_t i = 0; i < components_.size(); ++i) {
      scene_->ComponentDeactivated(*components_[i]);
    }
  }
}

void SceneObject::SendMessage(std::string_view name) {
  // Index loop: a handler may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // Growing the vector moves the pointers, not the components, so c survives an addition made by
    // its own handler.
    Component& c = *components_[i];
    if (c.IsDestroyed() || !c.type_)
      continue;
    if (c.type_->Call(c, name, nullptr) == ComponentType::CallResult::ArgumentDoesNotFit) {
      Log::Warning("message " + std::string(name) + " needs an argument; " + c.TypeName() + " on " +
                   Path() + " skipped");
    }
  }
}

void SceneObject::SendMessage(std::string_view name, const std::any& argument) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.IsDestroyed() || !c.type_)
      continue;
    if (c.type_->Call(c, name, &argument) == ComponentType::CallResult::ArgumentDoesNotFit) {
      Log::Warning("message " + std::string(name) + ": argument does not fit " + c.TypeName() +
                   " on " + Path() + "; skipped");
    }
  }
}

}  // namespace engine
