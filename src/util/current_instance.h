#pragma once

#include "engine/core/component.h"
#include "engine/core/context.h"
#include "engine/core/handle.h"

// The current one of a kind of component (GameManager::Instance()), or of the components that
// implement an interface (a layer owns the interface it reads a component of a layer above
// through, and the component above publishes itself in it): the one published last, none once it
// is destroyed or withdraws. Each run keeps its own, in its engine context, so runs side by side
// each see theirs; these read and write the one of the run on this thread.
template <class T>
class CurrentInstance {
 public:
  static T* Get() {
    const Slot& slot = OfRun();
    return slot.component ? slot.instance : nullptr;
  }

  static void Publish(engine::Component& component, T& instance) {
    Slot& slot = OfRun();
    slot.component = &component;
    slot.instance = &instance;
  }
  // Only while `component` is the one published: a later one stays.
  static void Withdraw(const engine::Component& component) {
    Slot& slot = OfRun();
    if (slot.component.Get() == &component)
      slot.component.Reset();
  }
  // None any more, whichever was published.
  static void Clear() { OfRun().component.Reset(); }

 private:
  struct Slot {
    engine::Handle<engine::Component> component;
    T* instance = nullptr;
  };
  static Slot& OfRun() { return engine::Context::Current().Get<Slot>(); }
};
