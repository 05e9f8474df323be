#include "engine/core/handle.h"

namespace engine {

Object::Object() : table_(&Context::Current().handles) {
  table_->Take(this, slot_, generation_);
}

Object::~Object() {
  table_->Release(slot_);
}

}  // namespace engine
