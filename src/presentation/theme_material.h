#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/render/material.h"
#include "engine/scene/registry.h"

// Three arena materials and their colour per theme number (parallel arrays).
struct ThemeMaterial {
  engine::Handle<engine::Material> wallTopMat;
  engine::Handle<engine::Material> wallBottomMat;
  engine::Handle<engine::Material> floorMat;
  std::vector<glm::vec4> wallTopCol;
  std::vector<glm::vec4> wallBottomCol;
  std::vector<glm::vec4> floorCol;
};

namespace engine {

// Scene-file form: {"wallTopMat": "@...:Material", ..., "wallTopCol": [[r, g, b, a], ...], ...}.
// All six keys are required: an entry that paints nothing is a mistake in the scene.
template <>
struct FieldCodec<ThemeMaterial> {
  static constexpr const char* kName = "ThemeMaterial";
  static void Read(const Json& j, ThemeMaterial& v, LoadContext& ctx);
  static void Write(const ThemeMaterial& v, Json& out);
};

}  // namespace engine
