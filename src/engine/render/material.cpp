/*
 * Looks up a material's float parameters by name: reading a missing one adds nothing, while
 * writing goes through a find-or-insert slot.
 */
#include "engine/render/material.h"
#include "engine/scene/registry.h"

namespace engine {

float Material::GetFloat(std::string_view name) const {
  auto it = floats.find(name);
  return it == floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
  FloatSlot(name) = value;
}

float& Material::FloatSlot(std::string_view name) {
  auto it = floats.find(name);
  // A string is built only for a missing name; later inserts leave references already handed out
  // valid.
  if (it == floats.end())
    it = floats.emplace(std::string(name), 0.0f).first;
  return it->second;
}

void Material::Register(Registry& r) {
  r.Add<Material>("Material")
      .Enum("shading", &Material::shading, {"Lit", "Unlit", "Glass", "Ripple"})
      .Field("color", &Material::color)
      .Field("floats", &Material::floats);
}

}  // namespace engine
