#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

// The current one of the components that implement an interface: the one published last, none
// once it is destroyed or withdraws. A layer owns the interface it reads a component of a layer
// above through, and the component above publishes itself in it.
template <class T>
class CurrentInstance {
 public:
  T* Get() const { return m_Component ? m_Instance : nullptr; }

  void Publish(engine::Component& component, T& instance) {
    m_Component = &component;
    m_Instance = &instance;
  }
  // Only while `component` is the one published: a later one stays.
  void Withdraw(const engine::Component& component) {
    if (m_Component.Get() == &component)
      m_Component.Reset();
  }

 private:
  engine::Handle<engine::Component> m_Component;
  T* m_Instance = nullptr;
};
