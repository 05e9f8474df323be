#pragma once

#include <cassert>
#include <cstdint>

#include "engine/core/context.h"

namespace engine {

// Base of everything a handle can name (scene objects and components). Each instance holds a
// slot in the handle table of the run it was made in; the slot's generation changes when the
// instance dies, so a handle to a dead object reads as empty even after the slot is reused.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t HandleSlot() const { return slot_; }
  uint32_t HandleGeneration() const { return generation_; }

  // In the table of the run on this thread.
  static Object* Lookup(uint32_t slot, uint32_t generation) {
    return Context::Current().handles.Lookup(slot, generation);
  }

 private:
  HandleTable* table_;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// A reference that cannot dangle: Get() is null once the target is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {  // NOLINT: implicit like a pointer
    if (target) {
      slot_ = target->HandleSlot();
      generation_ = target->HandleGeneration();
    }
  }
  template <class U>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  T* Get() const {
    if (generation_ == 0)
      return nullptr;
    return static_cast<T*>(Object::Lookup(slot_, generation_));
  }
  T* operator->() const {
    T* t = Get();
    assert(t && "dereferenced an empty handle");
    return t;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when it was never set (as opposed to set to something since destroyed).
  bool IsUnset() const { return generation_ == 0; }
  void Reset() { *this = Handle(); }

  friend bool operator==(const Handle& a, const Handle& b) {
    return a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine
