#pragma once

#include <glm/glm.hpp>

// A width, height and depth.
struct Extents {
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;

  float X() const { return width; }
  float Y() const { return height; }
  float Z() const { return depth; }
  operator glm::vec3() const { return {width, height, depth}; }  // NOLINT
};
