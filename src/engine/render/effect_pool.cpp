#include "engine/render/effect_pool.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

// Depth first, an object's own components before its children's: the order in which the
// systems of a waking copy are created.
void CollectSystems(SceneObject& o, std::vector<Handle<ParticleSystem>>& out) {
  for (ParticleSystem* ps : o.GetComponents<ParticleSystem>())
    out.emplace_back(ps);
  for (Transform* child : o.transform().children())
    CollectSystems(child->object(), out);
}

}  // namespace

void EffectPool::Fill(Scene& scene, SceneObject& effect, int copies) {
  scene_ = &scene;
  effect_ = &effect;
  slots_.clear();
  loose_.clear();
  const ParticleSystem* own = effect.GetComponent<ParticleSystem>();
  if (own == nullptr || !own->destroyWhenDone)
    return;  // no end to wait for
  for (int i = 0; i < copies; ++i) {
    SceneObject& copy = scene.InstantiateAsleep(effect);
    Slot slot;
    slot.copy = &copy;
    slot.root = copy.GetComponent<ParticleSystem>();
    slot.root->destroyWhenDone = false;  // the pool puts it to sleep instead
    CollectSystems(copy, slot.systems);
    slots_.push_back(std::move(slot));
  }
}

void EffectPool::Play(const glm::vec3& position, const glm::quat& rotation) {
  std::erase_if(loose_, [](const Handle<SceneObject>& h) { return !h; });
  // The first kept copy past the last live one, and no fresh copy showing: then it draws after
  // every live effect, as a fresh copy would.
  std::size_t next = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].live)
      next = i + 1;
  }
  if (loose_.empty() && next < slots_.size() && slots_[next].copy && slots_[next].root) {
    Wake(slots_[next], position, rotation);
    return;
  }
  SceneObject* effect = effect_.Get();
  if (scene_ == nullptr || effect == nullptr)
    return;
  SceneObject& copy = scene_->Instantiate(*effect, position, rotation);
  if (copy.GetComponent<ParticleSystem>() != nullptr)
    loose_.emplace_back(&copy);  // it removes itself when done (see Fill)
}

void EffectPool::Wake(Slot& slot, const glm::vec3& position, const glm::quat& rotation) {
  SceneObject& copy = *slot.copy;
  copy.transform().SetPosition(position);
  copy.transform().SetRotation(rotation);
  // A first wake creates the systems, which draw their streams then; later wakes draw anew.
  if (slot.used) {
    for (const Handle<ParticleSystem>& ps : slot.systems) {
      if (ParticleSystem* p = ps.Get())
        p->Reseed();
    }
  }
  slot.used = true;
  slot.live = true;
  copy.SetActive(true);
}

void EffectPool::Reclaim() {
  std::erase_if(loose_, [](const Handle<SceneObject>& h) { return !h; });
  // A copy torn down from outside is no longer kept.
  std::erase_if(slots_, [](const Slot& s) { return !s.copy || !s.root; });
  for (Slot& slot : slots_) {
    if (!slot.live || slot.root->IsPlaying() || !slot.root->particles().empty())
      continue;
    // As a destroy would: nothing of it shows, and its particles leave the scene's budget.
    for (const Handle<ParticleSystem>& ps : slot.systems) {
      if (ParticleSystem* p = ps.Get())
        p->Clear();
    }
    slot.copy->SetActive(false);
    slot.live = false;
  }
}

int EffectPool::live() const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.live && s.copy; }));
}

int EffectPool::loose() const {
  return static_cast<int>(std::count_if(loose_.begin(), loose_.end(),
                                        [](const Handle<SceneObject>& h) { return bool(h); }));
}

}  // namespace engine
