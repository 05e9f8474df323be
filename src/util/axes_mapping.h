#pragma once

#include <glm/glm.hpp>

#include "util/axis.h"

// Which component of the input becomes each component of the output.
struct AxesMapping {
  Axis x = Axis::X;
  Axis y = Axis::Y;
  Axis z = Axis::Z;

  // The identity mapping (X, Y, Z).
  static const AxesMapping Default;

  constexpr AxesMapping() = default;
  constexpr AxesMapping(Axis x, Axis y, Axis z) : x(x), y(y), z(z) {}

  // (v[x], v[y], v[z]).
  glm::vec3 Map(const glm::vec3& v) const;
};

inline constexpr AxesMapping AxesMapping::Default{Axis::X, Axis::Y, Axis::Z};
