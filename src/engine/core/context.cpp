#include "engine/core/context.h"

namespace engine {

constinit thread_local Context* Context::t_current = nullptr;

Context::Context() = default;

Context::~Context() {
  // The parts last made go first: one made later may use one made before.
  while (!parts_.empty()) {
    std::shared_ptr<void> last = std::move(parts_.back().owned);
    parts_.pop_back();
  }
}

Context::Part& Context::PartOf(const char* key) {
  if (Part* part = Find(key))
    return *part;
  parts_.push_back({key, nullptr, nullptr});
  return parts_.back();
}

}  // namespace engine
