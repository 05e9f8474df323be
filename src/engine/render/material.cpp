#include "engine/render/material.h"

namespace engine {

float Material::GetFloat(std::string_view name) const {
  auto it = floats.find(name);
  return it == floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
  auto it = floats.find(name);
  if (it == floats.end())
    floats.emplace(std::string(name), value);
  else
    it->second = value;
}

}  // namespace engine
