#include "engine/scene/registry.h"

#include <cassert>

#include <nlohmann/json.hpp>

namespace engine {

void LimitToRange(FieldInfo& field, double lo, double hi) {
  field.read = [read = std::move(field.read), write = field.write, lo, hi](
                   Component& c, const Json& j, LoadContext& ctx) {
    read(c, j, ctx);
    Json value;
    write(c, value);
    CheckRange(value, lo, hi);
  };
}

Registry& Registry::Global() {
  // Never destroyed: components may outlive static destruction and still ask for their type.
  static Registry* registry = [] {
    // The lambda calls Global() again, so it must not run before this initialiser has finished:
    // re-entering it is undefined behaviour.
    ComponentType::SetLookup([](const std::type_info& type) -> const ComponentType* {
      return Registry::Global().Find(type);
    });
    return new Registry;
  }();
  return *registry;
}

TypeInfo& Registry::Insert(std::string name, std::type_index type) {
  // Registering a name or a class twice is a programmer's mistake, not bad data.
  if (byName_.count(name) != 0)
    throw std::logic_error("component type \"" + name + "\" registered twice");
  if (byType_.count(type) != 0)
    throw std::logic_error("class of \"" + name + "\" already registered as \"" +
                           byType_.at(type)->name() + "\"");
  auto info = std::make_unique<TypeInfo>();
  info->name_ = std::move(name);
  // Taken before the move, which leaves `info` null.
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  byName_.emplace(ref.name_, &ref);
  byType_.emplace(type, &ref);
  return ref;
}

TypeInfo& Registry::InsertBase(std::string name, std::type_index type) {
  // Only the class is checked, since a base's name never enters byName_.
  if (byType_.count(type) != 0 || baseByType_.count(type) != 0)
    throw std::logic_error("base class \"" + name + "\" registered twice");
  auto info = std::make_unique<TypeInfo>();
  info->name_ = std::move(name);
  TypeInfo& ref = *info;
  bases_.push_back(std::move(info));
  baseByType_.emplace(type, &ref);
  return ref;
}

const TypeInfo* Registry::FindBase(const std::type_info& type) const {
  // The registered entry wins when a class is in both tables.
  if (const TypeInfo* registered = Find(type))
    return registered;
  auto it = baseByType_.find(std::type_index(type));
  return it == baseByType_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

// In order of registration, without the bases.
std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  out.reserve(types_.size());
  for (const auto& t : types_)
    out.push_back(t.get());
  return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  // From the back, so a field a derived type declares again wins over the inherited one.
  for (auto it = fields_.rbegin(); it != fields_.rend(); ++it) {
    if (it->name == name)
      return &*it;
  }
  return nullptr;
}

std::unique_ptr<Component> TypeInfo::Clone(const Component& source, const RemapFn& remap) const {
  // The copy functions cast to the concrete class unchecked, so a source of another class would be
  // undefined behaviour.
  assert(IsInstance(source));
  std::unique_ptr<Component> copy = factory_();
  CopyFields(source, *copy, remap);
  return copy;
}

void TypeInfo::CopyFields(const Component& from, Component& to, const RemapFn& remap) const {
  // Runs in registration order, so a property's setter sees the fields registered before it
  // already copied.
  for (const FieldInfo& f : fields_)
    f.copy(from, to, remap);
}

ComponentType::CallResult TypeInfo::Call(Component& target, std::string_view method,
                                         const std::any* argument) const {
  for (const CallEntry& entry : calls_) {
    if (entry.name == method) {
      return entry.method->invoke(target, argument) ? CallResult::Called
                                                    : CallResult::ArgumentDoesNotFit;
    }
  }
  return CallResult::NoSuchMethod;
}

void TypeInfo::PutMethod(std::string name, MethodInfo method, bool replace) {
  // If a type inherits "Open" and then declares its own, the value is overwritten in the same node
  // and Call reaches the new one. If two bases both bring "Open", the first stays.
  const auto [it, added] = replace ? methods_.insert_or_assign(std::move(name), std::move(method))
                                   : methods_.try_emplace(std::move(name), std::move(method));
  if (added)
    calls_.push_back({it->first, &it->second});
}

}  // namespace engine
