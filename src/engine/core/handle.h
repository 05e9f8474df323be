#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

namespace engine {

// Base of everything a handle can name (scene objects and components). Each instance holds a
// slot in one process-wide table; the slot's generation changes when the instance dies, so a
// handle to a dead object reads as empty even after the slot is reused.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t HandleSlot() const { return slot_; }
  uint32_t HandleGeneration() const { return generation_; }

  static Object* Lookup(uint32_t slot, uint32_t generation) {
    const std::vector<Slot>& slots = Table().slots;
    if (slot >= slots.size())
      return nullptr;
    const Slot& s = slots[slot];
    return s.generation == generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  struct SlotTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
  };
  // Never destroyed, so objects that outlive static destruction can still release their slot.
  static SlotTable& Table() {
    static SlotTable* table = new SlotTable;
    return *table;
  }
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
