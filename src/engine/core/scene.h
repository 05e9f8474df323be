#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/context.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"

namespace engine {

class Scene;

// A per-scene service that takes part in the frame (the physics world, the UI's pointer routing).
// Made on first use with Scene::GetSystem<T>() and destroyed after every object of the scene.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // Frame step 2: platform input reaches the UI.
  virtual void DeliverInput() {}
  // Frame step 3, once per fixed step, after every OnPhysicsStep: world step and its reports.
  virtual void PhysicsStep(float /*dt*/) {}
};

// Owns a tree of scene objects and runs their components. One frame, in order:
//  1. time (frame step capped at 0.1 s, times the time scale); 2. input to the UI;
//  3. fixed physics steps (every OnPhysicsStep, world step, reports); 4. every OnFrame;
//  5. timed sequences whose wait is over; 6. every OnAfterFrame; 7. deferred destroys.
// Each phase walks a snapshot: a component added during a walk joins the next phase, one
// destroyed during it is skipped. OnStart runs before a component's first phase.
class Scene {
 public:
  // A scene runs in one run's context: its clock, handles and the parts the layers keep.
  explicit Scene(Context& context = Context::Current());
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- building ---
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A template lives outside the scene tree: never active, never run, only copied.
  SceneObject& CreateTemplate(std::string name, Transform* parent = nullptr);
  bool IsTemplate(const SceneObject& object) const;

  // Copies an object and its subtree (a template or a live object) with every registered field
  // of its components; references into the copied subtree point at the copies.
  SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, const glm::vec3& position,
                           const glm::quat& rotation, Transform* parent = nullptr);
  // A root copy that sleeps, switched off, until SetActive(true): none of its components is
  // created or enabled before then, so copies kept for later take nothing (no draw from the
  // game's generator, no effect) until they are used.
  SceneObject& InstantiateAsleep(const SceneObject& original);

  // Removes the object (and its subtree) at the end of this frame, or once `delay` seconds of
  // game time have passed.
  void Destroy(SceneObject& object, float delay = 0);
  void Destroy(Component& component);

  // --- looking up ---
  const std::vector<SceneObject*>& roots() const { return roots_; }
  const std::vector<SceneObject*>& templateRoots() const { return templateRoots_; }
  // "a/b/c" from the roots; "#name/..." from the templates. Null when nothing matches.
  SceneObject* Find(std::string_view path) const;
  // Every object of the tree, parents before children, in child order.
  void ForEachObject(const std::function<void(SceneObject&)>& visit) const;
  // Every component not being destroyed, in object order then component order.
  std::vector<Component*> AllComponents() const;
  template <class T>
  T* FindComponent() const {
    for (Component* c : components_) {
      if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed() && c->isActiveAndEnabled())
        return t;
    }
    return nullptr;
  }

  // --- running ---
  // Runs OnCreate and OnEnable of every enabled component on an active object (a loaded scene
  // calls this once, after every object and reference is in place).
  void Awake();
  bool IsAwake() const { return awake_; }
  // A frame in two halves: the runner (engine::PlayFrame) hands the platform's input to the frame
  // between them, once the frame's time is known (frame step 2).
  void BeginFrame(float realDeltaSeconds);
  void EndFrame();
  // Fixed physics steps run since the scene was made, and how far (0 to 1) the frame's time has
  // run into the next one: a drawing can carry bodies on by that much between steps.
  int64_t PhysicsSteps() const { return physicsSteps_; }
  float PhysicsStepFraction() const;

  // Reload of the active scene, carried out by the runtime after the frame.
  void RequestReload() { reloadRequested_ = true; }
  bool ReloadRequested() const { return reloadRequested_; }
  void CancelReload() { reloadRequested_ = false; }
  // The end of the program, asked from inside (a quit button); the runtime stops after the frame.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // The file this scene was loaded from ("" when built in code).
  const std::string& sourcePath() const { return sourcePath_; }
  void SetSourcePath(std::string path) { sourcePath_ = std::move(path); }

  template <class T>
  T& GetSystem() {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    if (it != systemIndex_.end())
      return static_cast<T&>(*systems_[it->second]);
    systems_.push_back(std::make_unique<T>(*this));
    systemIndex_.emplace(std::type_index(typeid(T)), systems_.size() - 1);
    return static_cast<T&>(*systems_.back());
  }
  template <class T>
  T* FindSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(systems_[it->second].get());
  }

  Context& context() const { return context_; }
  // The scene whose frame is running now in the run on this thread, or the first scene while it
  // loads (components reach it without a pointer).
  static Scene* Current() { return Context::Current().scene; }

 private:
  friend class SceneObject;
  friend class Component;
  friend struct Wait;

  struct SequenceEntry {
    Component* owner;
    Sequence sequence;
    bool cancelled = false;
  };
  struct PendingDestroy {
    Handle<SceneObject> object;
    Handle<Component> component;
    double dueTime;
  };

  SceneObject& NewObject(std::string name, Transform* parent, bool isTemplate);
  void Register(Component& component);
  void ComponentActivated(Component& component);
  void ComponentDeactivated(Component& component);
  void StartSequence(Component& owner, Sequence sequence);
  void StopSequences(const Component& owner);
  void RunPendingStarts();
  template <class Hook>
  void Walk(FrameHook which, Hook hook);
  // A component joined or left the list: the walks' lists are made again before the next walk.
  void ComponentsChanged() { ++componentsVersion_; }
  void ResumeSequences();
  void ProcessDestroys();
  void PruneSequences();
  void MarkDestroyed(SceneObject& object);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void DetachFromParent(SceneObject& object);
  // After a change of parent: an object is in the roots' list exactly when it has no parent.
  void KeepRootsListed(SceneObject& object);

  Context& context_;
  std::vector<std::unique_ptr<SceneObject>> objects_;  // every object, templates included
  std::vector<SceneObject*> roots_;
  std::vector<SceneObject*> templateRoots_;
  std::vector<Component*> components_;  // every live-tree component, in registration order
  std::vector<Component*> pendingStarts_;
  // Per frame hook, the components whose class overrides it, in registration order, as of
  // `version`. Rebuilt before a walk once the components changed, and never during one, so a
  // walk goes over a snapshot.
  struct HookList {
    uint64_t version = 0;
    std::vector<Component*> components;
  };
  HookList hookLists_[3];
  uint64_t componentsVersion_ = 1;
  std::vector<SequenceEntry> sequences_;
  std::vector<PendingDestroy> destroys_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  std::unordered_map<std::type_index, std::size_t> systemIndex_;
  double physicsAccumulator_ = 0;
  int64_t physicsSteps_ = 0;
  bool awake_ = false;
  bool suppressHooks_ = false;  // while Instantiate copies fields
  bool resuming_ = false;       // inside ResumeSequences
  bool reloadRequested_ = false;
  bool quitRequested_ = false;
  bool structureChanged_ = false;
  std::string sourcePath_;
};

}  // namespace engine
