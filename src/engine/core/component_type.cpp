/*
 * Holds one installed lookup function and forwards class queries to it, giving null until one is
 * set.
 */
#include "engine/core/component_type.h"

namespace engine {
namespace {

ComponentType::Lookup g_lookup = nullptr;

}  // namespace

const ComponentType* ComponentType::Of(const std::type_info& type) {
  return g_lookup ? g_lookup(type) : nullptr;
}

void ComponentType::SetLookup(Lookup lookup) {
  g_lookup = lookup;
}

}  // namespace engine
