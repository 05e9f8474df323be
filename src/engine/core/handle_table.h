#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Object;

// The slots that handles name, one table per run: an object takes a slot when it is made and
// gives it back, with a new generation, when it dies.
class HandleTable {
 public:
  HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // A slot for `object`; its index and generation into the two outputs.
  void Take(Object* object, uint32_t& slot, uint32_t& generation);
  void Release(uint32_t slot);

  Object* Lookup(uint32_t slot, uint32_t generation) const {
    if (slot >= slots_.size())
      return nullptr;
    const Slot& s = slots_[slot];
    return s.generation == generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace engine
