#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

class Component;
class Object;

// Maps an object or component of a copied subtree to its copy (itself when outside it).
using RemapFn = std::function<Object*(Object*)>;

// What the scene needs to know of a component's class: its name, how to make one, how to copy
// its fields into a spawned copy, and its methods by name. The component registry describes
// every class the scene file can name and installs the lookup; the core knows no registry.
class ComponentType {
 public:
  virtual ~ComponentType() = default;

  virtual const std::string& name() const = 0;
  virtual std::unique_ptr<Component> Create() const = 0;
  // The per-frame hooks the class overrides (HooksOf of the class).
  virtual uint8_t hooks() const = 0;
  // Copies every described field of `from` into `to` (of the same class); references into the
  // copied subtree point at the copies.
  virtual void CopyFields(const Component& from, Component& to, const RemapFn& remap) const = 0;

  enum class CallResult { NoSuchMethod, Called, ArgumentDoesNotFit };
  // Calls the method `method` of `target` with no argument (null) or one.
  virtual CallResult Call(Component& target, std::string_view method,
                          const std::any* argument) const = 0;

  // The description of a class, or null when it has none (or no lookup is installed).
  static const ComponentType* Of(const std::type_info& type);
  using Lookup = const ComponentType* (*)(const std::type_info&);
  static void SetLookup(Lookup lookup);
};

}  // namespace engine
