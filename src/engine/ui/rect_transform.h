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
  // Where the element shows, in screen pixels: the bounds of its rectangle as its motion (below)
  // places it (screen-space canvases; follows Screen::width/height). For a world-space canvas it
  // is in canvas units, as there is no one camera to project through.
  glm::vec4 ScreenRect() const;
  // True when the screen point lies on the element's rectangle where it shows: moved, turned
  // and scaled as drawn (edges included).
  bool ContainsScreenPoint(const glm::vec2& point) const;

  // The canvas rectangle of any UI object, with or without a RectTransform of its own. It is the
  // place the anchors give, before any motion.
  static glm::vec4 CanvasRectOf(const SceneObject& object);
  // An element's own motion in canvas units, on top of its rectangle: its transform's local
  // offset (x, y), rotation and scale, about its pivot. This is what animators and followers
  // move. An object without a RectTransform has its offset in its rectangle already, so only
  // its rotation and scale count here; a canvas's own transform places the canvas instead.
  static glm::mat3 LocalMotionOf(const SceneObject& object);
  // The same two for a painter that walks a canvas from its root down and so knows the parts
  // already: the object's first RectTransform (null: none), its parent's rectangle, its own.
  // Neither serves the canvas's own object, whose rectangle is the canvas's (RootRect).
  static glm::vec4 RootRect(const Canvas& canvas, const RectTransform* rect);
  static glm::vec4 ChildRect(const SceneObject& object, const RectTransform* rect,
                             const glm::vec4& parentRect);
  static glm::mat3 ChildMotion(const SceneObject& object, const RectTransform* rect,
                               const glm::vec4& ownRect);
  // The motions of the element and its parents up to its canvas: from canvas rectangles to
  // where they show, in canvas units.
  static glm::mat3 MotionOf(const SceneObject& object);
  // The world point where the element's pivot shows when it is under a world-space canvas.
  static bool WorldPivotOf(const SceneObject& object, glm::vec3& point);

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
