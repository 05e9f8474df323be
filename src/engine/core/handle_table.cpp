#include "engine/core/handle_table.h"

namespace engine {

void HandleTable::Take(Object* object, uint32_t& slot, uint32_t& generation) {
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[slot].object = object;
  generation = slots_[slot].generation;
}

void HandleTable::Release(uint32_t slot) {
  Slot& s = slots_[slot];
  s.object = nullptr;
  // Generation 0 marks "never set" in handles, so skip it on wrap-around.
  if (++s.generation == 0)
    s.generation = 1;
  free_.push_back(slot);
}

}  // namespace engine
