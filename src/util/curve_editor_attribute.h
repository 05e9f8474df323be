#pragma once

#include <string>
#include <utility>

#include <glm/glm.hpp>

namespace Mirthwell {

// Field marker: the scene editor shows an animation curve in a curve editor limited to `range`,
// drawn in `color` and labelled `name` when `overrideName` is set. No effect at run time.
struct CurveEditorAttribute {
  struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };

  Rect range;
  glm::vec4 color{0.0f, 1.0f, 0.0f, 1.0f};
  bool overrideName = false;
  std::string name;

  CurveEditorAttribute(float x, float y, float width, float height) : range{x, y, width, height} {}
  CurveEditorAttribute(float x, float y, float width, float height, const glm::vec4& color)
      : range{x, y, width, height}, color(color) {}
  CurveEditorAttribute(float x, float y, float width, float height, const glm::vec4& color,
                       std::string name)
      : range{x, y, width, height}, color(color), overrideName(true), name(std::move(name)) {}
};

}  // namespace Mirthwell
