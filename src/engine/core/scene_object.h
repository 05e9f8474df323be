#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// A node of the scene: name, tag, layer, active flag, one transform and the components it owns.
class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every parent active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Switching off runs OnDisable on every live component below; switching on runs OnCreate
  // (first time) and OnEnable, and OnStart before the component's next frame.
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed_; }

  // Path from the root, names joined by '/'.
  std::string Path() const;

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    owned->hooks_ = HooksOf<T>();
    T& ref = *owned;
    Attach(std::move(owned), nullptr);
    return ref;
  }
  // Takes ownership of a component made from its class's description (`type` set) or elsewhere.
  Component& Attach(std::unique_ptr<Component> component, const ComponentType* type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed())
        return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed())
        out.push_back(t);
    }
    return out;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Calls the registered method `name` on every component that has it, in component order;
  // components without it are skipped silently.
  void SendMessage(std::string_view name);
  void SendMessage(std::string_view name, const std::any& argument);

 private:
  friend class Scene;
  friend class Transform;
  void UpdateActiveInHierarchy(bool parentActive);
  void OnParentChanged();

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool isTemplate_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_)
    return nullptr;
  if (T* t = GetComponent<T>())
    return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->object().GetComponentInChildren<T>(includeInactive))
      return t;
  }
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* c = t->object().GetComponent<T>())
      return c;
  }
  return nullptr;
}

}  // namespace engine
