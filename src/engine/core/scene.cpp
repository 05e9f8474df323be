#include "engine/core/scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// Leaves the start and length of the wait on the promise, where ResumeSequences reads them to
// decide when to resume.
void Wait::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
  h.promise().waitBegan = Time::Now();
  h.promise().waitSeconds = seconds;
}

Scene::Scene(Context& context) : context_(context) {
  // A scene being loaded beside a running one (a reload) does not take its place: if the load
  // fails, the running scene must still be the current one.
  if (!context_.scene)
    context_.scene = this;
}

Scene::~Scene() {
  Scene* previous = context_.scene;
  context_.scene = this;
  for (SequenceEntry& e : sequences_)
    e.cancelled = true;
  sequences_.clear();
  // Every hook of the teardown runs before anything is freed, so OnDestroy may still look at
  // other objects of the scene.
  for (Component* c : components_) {
    if (c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
  }
  for (Component* c : components_) {
    c->destroyed_ = true;
    if (c->created_)
      c->OnDestroy();
  }
  components_.clear();
  ComponentsChanged();
  pendingStarts_.clear();
  roots_.clear();
  templateRoots_.clear();
  // Objects before systems: a body's destructor still talks to its world.
  objects_.clear();
  systems_.clear();
  context_.scene = previous == this ? nullptr : previous;
}

SceneObject& Scene::NewObject(std::string name, Transform* parent, bool isTemplate) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  // Anything made under a template is a template too, whatever the caller asked for, so a template
  // subtree never mixes with live objects here.
  o.isTemplate_ = isTemplate || (parent && parent->object().isTemplate_);
  if (parent) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
  } else {
    (o.isTemplate_ ? templateRoots_ : roots_).push_back(&o);
  }
  o.activeInHierarchy_ = !o.isTemplate_ && (!parent || parent->object().activeInHierarchy());
  structureChanged_ = true;
  return o;
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, false);
}

SceneObject& Scene::CreateTemplate(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

bool Scene::IsTemplate(const SceneObject& object) const {
  return object.isTemplate_;
}

// Template components are kept out of components_, so no walk or component search of the scene
// meets them.
void Scene::Register(Component& c) {
  if (c.object_->isTemplate_)
    return;
  components_.push_back(&c);
  ComponentsChanged();
  structureChanged_ = true;
  ComponentActivated(c);
}

void Scene::ComponentActivated(Component& c) {
  if (!awake_ || suppressHooks_ || c.destroyed_ || c.object_->isTemplate_)
    return;
  if (!c.enabled_ || !c.object_->activeInHierarchy())
    return;
  if (!c.created_) {
    // Set before the call, so a nested activation from inside OnCreate cannot run OnCreate a
    // second time.
    c.created_ = true;
    c.OnCreate();
    if (!c.isActiveAndEnabled())
      return;  // OnCreate switched itself off
  }
  if (!c.live_) {
    c.live_ = true;
    c.OnEnable();
  }
  // A component switched off and on again before its start is queued twice; RunPendingStarts skips
  // the second entry through started_.
  if (!c.started_)
    pendingStarts_.push_back(&c);
}

// The live_ flag pairs each OnDisable with an earlier OnEnable, so a component that was never
// enabled gets no call.
void Scene::ComponentDeactivated(Component& c) {
  if (!c.live_)
    return;
  c.live_ = false;
  c.OnDisable();
}

void Scene::Awake() {
  if (awake_)
    return;
  Scene* previous = context_.scene;
  context_.scene = this;
  awake_ = true;
  // Index loop: OnCreate may add components, which then get theirs at once.
  std::vector<Component*> snapshot = components_;
  for (Component* c : snapshot)
    ComponentActivated(*c);
  context_.scene = previous ? previous : this;
}

void Scene::RunPendingStarts() {
  // OnStart may activate further components, which land in the emptied pendingStarts_ and are
  // handled by another round. One that is no longer live is dropped here without being marked
  // started, so its next activation queues it again.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> starting;
    starting.swap(pendingStarts_);
    for (Component* c : starting) {
      if (c->started_ || !c->live_ || c->destroyed_)
        continue;
      c->started_ = true;
      c->OnStart();
    }
  }
}

// Starts whatever is pending, then calls one hook on each component whose class overrides it. The
// cached list is rebuilt only when its version lags behind componentsVersion_; versions begin at 0
// and 1, so the first walk builds it. A component registered by a hook raises the version but
// leaves the list being walked alone.
template <class Hook>
void Scene::Walk(FrameHook which, Hook hook) {
  RunPendingStarts();
  HookList& list = hookLists_[which == kPhysicsStepHook ? 0 : which == kFrameHook ? 1 : 2];
  if (list.version != componentsVersion_) {
    list.components.clear();
    for (Component* c : components_) {
      if (c->hooks_ & which)
        list.components.push_back(c);
    }
    list.version = componentsVersion_;
  }
  for (Component* c : list.components) {
    // Checked per component at call time, because an earlier hook in the same walk may have
    // disabled or destroyed it.
    if (c->live_ && c->started_ && !c->destroyed_)
      hook(*c);
  }
}

void Scene::BeginFrame(float realDeltaSeconds) {
  context_.scene = this;
  Clock& clock = context_.clock;
  clock.unscaledDeltaTime = std::clamp(realDeltaSeconds, 0.0f, Time::kMaxFrameStep);
  clock.unscaledNow += clock.unscaledDeltaTime;
  const float step = clock.unscaledDeltaTime * clock.timeScale;
  clock.deltaTime = step;
  clock.now += step;
  ++clock.frameCount;
}

void Scene::EndFrame() {
  context_.scene = this;
  Clock& clock = context_.clock;
  RunPendingStarts();
  for (auto& system : systems_)
    system->DeliverInput();

  physicsAccumulator_ += clock.deltaTime;
  const float fixed = clock.fixedDeltaTime;
  // A hair of slack so 1/60-second frames do not lose a step to rounding.
  while (fixed > 0 && physicsAccumulator_ + 1e-7 >= fixed) {
    clock.inPhysicsStep = true;
    Walk(kPhysicsStepHook, [](Component& c) { c.OnPhysicsStep(); });
    for (std::size_t i = 0; i < systems_.size(); ++i)
      systems_[i]->PhysicsStep(fixed);
    clock.inPhysicsStep = false;
    physicsAccumulator_ -= fixed;
    ++physicsSteps_;
  }

  Walk(kFrameHook, [](Component& c) { c.OnFrame(); });
  ResumeSequences();
  Walk(kAfterFrameHook, [](Component& c) { c.OnAfterFrame(); });
  ProcessDestroys();
}

float Scene::PhysicsStepFraction() const {
  const float fixed = context_.clock.fixedDeltaTime;
  if (!(fixed > 0))
    return 0;
  return std::clamp(static_cast<float>(physicsAccumulator_ / fixed), 0.0f, 1.0f);
}

// --- timed sequences ---

void Scene::StartSequence(Component& owner, Sequence sequence) {
  auto handle = sequence.handle();
  if (!handle)
    return;
  sequences_.push_back({&owner, std::move(sequence)});
  handle.resume();  // up to its first wait, or to its end
  // During ResumeSequences nothing may be erased, since that loop goes by index; its own prune
  // removes the finished entry afterwards.
  if (handle.done() && !resuming_)
    PruneSequences();
}

// Only marks the entries while ResumeSequences is running; the cancelled mark keeps them from
// being resumed until the prune at its end.
void Scene::StopSequences(const Component& owner) {
  for (SequenceEntry& e : sequences_) {
    if (e.owner == &owner)
      e.cancelled = true;
  }
  if (!resuming_)
    PruneSequences();
}

void Scene::ResumeSequences() {
  resuming_ = true;
  const double now = context_.clock.now;
  const std::size_t count = sequences_.size();
  for (std::size_t i = 0; i < count; ++i) {
    SequenceEntry& e = sequences_[i];
    if (e.cancelled || e.sequence.Done() || e.owner->destroyed_)
      continue;
    auto h = e.sequence.handle();
    if (now - h.promise().waitBegan >= h.promise().waitSeconds)
      h.resume();
  }
  resuming_ = false;
  PruneSequences();
}

void Scene::PruneSequences() {
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const SequenceEntry& e) {
                                    return e.cancelled || e.sequence.Done() || e.owner->destroyed_;
                                  }),
                   sequences_.end());
}

// --- spawning ---

SceneObject& Scene::Instantiate(const SceneObject& original, Transform* parent) {
  // Goes from each original object or component to its copy; remap reads it once the whole tree
  // exists.
  std::unordered_map<const Object*, Object*> map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  bool wasSuppressed = suppressHooks_;
  // Keeps Attach from waking a component whose fields have not been copied yet.
  suppressHooks_ = true;

  auto copyTree = [&](auto& self, const SceneObject& src, Transform* newParent) -> SceneObject& {
    SceneObject& dst = NewObject(src.name(), newParent, false);
    map[&src] = &dst;
    dst.tag_ = src.tag_;
    dst.layer_ = src.layer_;
    dst.activeSelf_ = src.activeSelf_;
    // NewObject looked only at the parent, so the flag is worked out again with the copied
    // activeSelf_. Parents are copied before children, so the parent's value is already final.
    dst.activeInHierarchy_ =
        dst.activeSelf_ && (!newParent || newParent->object().activeInHierarchy());
    dst.transform_.localPosition_ = src.transform_.localPosition_;
    dst.transform_.localRotation_ = src.transform_.localRotation_;
    dst.transform_.localScale_ = src.transform_.localScale_;
    for (const auto& c : src.components_) {
      if (c->destroyed_)
        continue;
      if (!c->type_) {
        Log::Warning("cannot copy an unregistered component on " + src.Path());
        continue;
      }
      std::unique_ptr<Component> fresh = c->type_->Create();
      Component* raw = fresh.get();
      raw->enabled_ = c->enabled_;
      dst.Attach(std::move(fresh), c->type_);
      map[c.get()] = raw;
      pairs.emplace_back(c.get(), raw);
    }
    for (const Transform* child : src.transform_.children())
      self(self, child->object(), &dst.transform_);
    return dst;
  };
  SceneObject& root = copyTree(copyTree, original, parent);

  RemapFn remap = [&](Object* o) -> Object* {
    // A pointer outside the copied subtree, null included, is not in the map and comes back
    // unchanged.
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  };
  // A second pass, because a field may refer to an object or component that comes later in the
  // tree and had no copy during the first.
  for (auto& [src, dst] : pairs)
    src->type_->CopyFields(*src, *dst, remap);
  suppressHooks_ = wasSuppressed;
  // Wakes parents before children. If the caller had already suppressed hooks, these calls do
  // nothing and the caller has to wake the copy.
  for (auto& pair : pairs)
    ComponentActivated(*pair.second);
  return root;
}

SceneObject& Scene::Instantiate(const SceneObject& original, const glm::vec3& position,
                                const glm::quat& rotation, Transform* parent) {
  // Place the copy before its components wake, so OnCreate sees where it stands.
  bool wasSuppressed = suppressHooks_;
  // The inner Instantiate restores the flag to this true value, so its own wake-up does nothing
  // and the walk below does it after placement.
  suppressHooks_ = true;
  SceneObject& copy = Instantiate(original, parent);
  copy.transform().SetPosition(position);
  copy.transform().SetRotation(rotation);
  suppressHooks_ = wasSuppressed;
  auto wake = [&](auto& self, SceneObject& o) -> void {
    for (auto& c : o.components_)
      ComponentActivated(*c);
    for (Transform* child : o.transform().children())
      self(self, child->object());
  };
  wake(wake, copy);
  return copy;
}

SceneObject& Scene::InstantiateAsleep(const SceneObject& original) {
  bool wasSuppressed = suppressHooks_;
  // Suppression lasts until the copy is switched off, so no component can be created or enabled in
  // between.
  suppressHooks_ = true;
  SceneObject& copy = Instantiate(original, nullptr);
  copy.SetActive(false);
  suppressHooks_ = wasSuppressed;
  return copy;
}

// --- destroying ---

void Scene::MarkDestroyed(SceneObject& object) {
  object.destroyed_ = true;
  for (auto& c : object.components_)
    c->destroyed_ = true;
  for (Transform* child : object.transform_.children())
    MarkDestroyed(child->object());
}

void Scene::Destroy(SceneObject& object, float delay) {
  if (object.destroyed_)
    return;
  if (delay <= 0) {
    // Dead from now on: no more hooks run on it; OnDisable and OnDestroy come at the end of the
    // frame, when it is freed.
    MarkDestroyed(object);
    destroys_.push_back({&object, nullptr, context_.clock.now});
    return;
  }
  destroys_.push_back({&object, nullptr, context_.clock.now + delay});
}

void Scene::Destroy(Component& component) {
  if (component.destroyed_)
    return;
  destroys_.push_back({nullptr, &component, context_.clock.now});
}

void Scene::ProcessDestroys() {
  if (destroys_.empty())
    return;
  const double now = context_.clock.now;
  std::vector<PendingDestroy> due;
  auto split = std::stable_partition(destroys_.begin(), destroys_.end(),
                                     [&](const PendingDestroy& d) { return d.dueTime > now; });
  due.assign(split, destroys_.end());
  destroys_.erase(split, destroys_.end());
  for (const PendingDestroy& d : due) {
    if (SceneObject* o = d.object.Get())
      DestroyNow(*o);
    if (Component* c = d.component.Get())
      DestroyComponentNow(*c);
  }
}

void Scene::DestroyComponentNow(Component& c) {
  c.destroyed_ = true;
  if (c.live_) {
    c.live_ = false;
    c.OnDisable();
  }
  if (c.created_)
    c.OnDestroy();
  // This and the erasures below drop the scene's raw pointers to the component; erasing it from
  // the object's list frees it and must come last.
  StopSequences(c);
  components_.erase(std::remove(components_.begin(), components_.end(), &c), components_.end());
  ComponentsChanged();
  pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), &c),
                       pendingStarts_.end());
  auto& list = c.object_->components_;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }),
             list.end());
}

void Scene::DetachFromParent(SceneObject& o) {
  if (Transform* p = o.transform_.parent_) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &o.transform_), siblings.end());
    o.transform_.parent_ = nullptr;
  } else {
    auto& list = o.isTemplate_ ? templateRoots_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), &o), list.end());
  }
}

// Changes the list only when it disagrees with the parent pointer, so calling it again does no
// harm and cannot list a root twice.
void Scene::KeepRootsListed(SceneObject& o) {
  auto& list = o.isTemplate_ ? templateRoots_ : roots_;
  const auto listed = std::find(list.begin(), list.end(), &o);
  if (!o.transform_.parent_ && listed == list.end())
    list.push_back(&o);
  else if (o.transform_.parent_ && listed != list.end())
    list.erase(listed);
}

void Scene::DestroyNow(SceneObject& object) {
  // Hooks first, children before parents, then free the whole subtree at once.
  std::vector<SceneObject*> subtree;
  auto collect = [&](auto& self, SceneObject& o) -> void {
    subtree.push_back(&o);
    for (Transform* child : o.transform_.children())
      self(self, child->object());
  };
  // Collected parents first, so walking the list backwards reaches every descendant before its
  // ancestor.
  collect(collect, object);
  MarkDestroyed(object);
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    for (auto& c : (*it)->components_) {
      if (c->live_) {
        c->live_ = false;
        c->OnDisable();
      }
    }
  }
  // A separate pass, so every OnDisable in the subtree has run before the first OnDestroy.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    for (auto& c : (*it)->components_) {
      if (c->created_)
        c->OnDestroy();
    }
  }
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      for (SequenceEntry& e : sequences_) {
        if (e.owner == c.get())
          e.cancelled = true;
      }
    }
  }
  // Must come before the objects are freed, because the prune reads destroyed_ through each
  // entry's owner pointer.
  PruneSequences();
  // This also drops components of other objects already marked destroyed. Their hooks still run on
  // their own turn, which goes through the object's own component list.
  components_.erase(
      std::remove_if(components_.begin(), components_.end(),
                     [](Component* c) { return c->destroyed_ && c->object_->destroyed_; }),
      components_.end());
  ComponentsChanged();
  pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                      [](Component* c) { return c->object_->destroyed_; }),
                       pendingStarts_.end());
  DetachFromParent(object);
  // Only this subtree: another object marked destroyed in the same frame is still in its
  // parent's list (or the roots) until its own turn comes.
  std::sort(subtree.begin(), subtree.end());
  // The sorted subtree lets one pass over all objects test each by binary search; erasing the
  // owning pointers frees the objects.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&subtree](const std::unique_ptr<SceneObject>& o) {
                                  return std::binary_search(subtree.begin(), subtree.end(),
                                                            o.get());
                                }),
                 objects_.end());
  structureChanged_ = true;
}

// --- looking up ---

SceneObject* Scene::Find(std::string_view path) const {
  const std::vector<SceneObject*>* level = &roots_;
  if (!path.empty() && path.front() == '#') {
    level = &templateRoots_;
    path.remove_prefix(1);
  }
  SceneObject* current = nullptr;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    SceneObject* next = nullptr;
    if (!current) {
      for (SceneObject* o : *level) {
        if (o->name() == name && !o->destroyed_) {
          next = o;
          break;
        }
      }
    } else if (Transform* t = current->transform_.Find(name)) {
      next = &t->object();
    }
    if (!next)
      return nullptr;
    current = next;
    if (slash == std::string_view::npos)
      break;
    path.remove_prefix(slash + 1);
  }
  return current;
}

// Starts from roots_ only, so templates are left out, while inactive objects and those marked
// destroyed are visited too.
void Scene::ForEachObject(const std::function<void(SceneObject&)>& visit) const {
  auto walk = [&](auto& self, SceneObject& o) -> void {
    visit(o);
    for (Transform* child : o.transform_.children())
      self(self, child->object());
  };
  for (SceneObject* root : roots_)
    walk(walk, *root);
}

// Returns a separate list, so components added or removed later do not change it; the pointers in
// it are not owning.
std::vector<Component*> Scene::AllComponents() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (Component* c : components_) {
    if (!c->destroyed_)
      out.push_back(c);
  }
  return out;
}

}  // namespace engine
