#include "engine/core/handle.h"

namespace engine {

Object::Object() {
  SlotTable& t = Table();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[slot_].object = this;
  generation_ = t.slots[slot_].generation;
}

Object::~Object() {
  SlotTable& t = Table();
  Slot& s = t.slots[slot_];
  s.object = nullptr;
  // Generation 0 marks "never set" in handles, so skip it on wrap-around.
  if (++s.generation == 0)
    s.generation = 1;
  t.free.push_back(slot_);
}

}  // namespace engine
