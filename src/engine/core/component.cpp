/*
 * Connects a component to its object and scene, and passes changes of the enabled flag and all
 * sequence calls on to the scene. transform(), scene() and the sequence calls need an attached
 * object, as they do not check for one.
 */
#include "engine/core/component.h"

#include "engine/core/component_type.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// The parameters are taken by value because the coroutine outlives the call; references could
// dangle after the wait.
Sequence DelayedCall(float delay, std::function<void()> action) {
  co_await Wait(delay);
  if (action)
    action();
}

}  // namespace

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform();
}
Scene& Component::scene() const {
  return object_->scene();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

const std::string& Component::TypeName() const {
  // Static because the name is returned by reference.
  static const std::string unnamed;
  return type_ ? type_->name() : unnamed;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled)
    return;
  enabled_ = enabled;
  // Without an object there is no scene to tell, so only the flag changes.
  if (!object_)
    return;
  if (enabled) {
    object_->scene().ComponentActivated(*this);
  } else {
    object_->scene().ComponentDeactivated(*this);
  }
}

void Component::StartSequence(Sequence sequence) {
  scene().StartSequence(*this, std::move(sequence));
}

void Component::CallAfter(float delay, std::function<void()> action) {
  StartSequence(DelayedCall(delay, std::move(action)));
}

void Component::StopAllSequences() {
  scene().StopSequences(*this);
}

}  // namespace engine
