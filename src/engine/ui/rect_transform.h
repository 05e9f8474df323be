#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

class Canvas;

// Where a UI element sits inside its parent's rectangle. Rectangles are (x, y, width, height)
// with (x, y) the lower-left corner. An element's rectangle is computed from the anchors:
//   anchor box = parent's rect spans anchorMin .. anchorMax (fractions of the parent);
//   size       = anchor box size + sizeDelta;
//   pivot      = anchor box point at `pivot` + anchoredPosition; the rect is placed so that its
//                own `pivot` fraction lies there.
// The parent's rect is the nearest parent with a RectTransform (a parent without one passes its
// own parent's rect on, moved by its local x and y), or the whole canvas at the root.
class RectTransform : public Component {
 public:
  static void Register(Registry& registry);
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
  glm::vec2 pivot{0.5f};

  // The rectangle in the root canvas's units. Screen space: from the screen's lower-left corner;
  // world space: in the plane of the canvas object, from its position.
  glm::vec4 CanvasRect() const;
  // The rectangle in screen pixels (screen-space canvases; follows Screen::width/height). For a
  // world-space canvas it is the canvas rectangle, as there is no one camera to project through.
  glm::vec4 ScreenRect() const;
  // True when the screen point lies inside ScreenRect (edges included).
  bool ContainsScreenPoint(const glm::vec2& point) const;

  // The canvas rectangle of any UI object, with or without a RectTransform of its own.
  static glm::vec4 CanvasRectOf(const SceneObject& object);

  // Read-only field for scene dumps: its value is the screen rectangle of its owner.
  class ScreenRectField {
   public:
    explicit ScreenRectField(const RectTransform& owner) : owner_(owner) {}
    // A copied component computes its own rectangle: copying never moves the owner.
    ScreenRectField(const ScreenRectField&) = delete;
    ScreenRectField& operator=(const ScreenRectField&) { return *this; }
    glm::vec4 Value() const { return owner_.ScreenRect(); }

   private:
    const RectTransform& owner_;
  };
  ScreenRectField screenRect{*this};
};

}  // namespace engine
