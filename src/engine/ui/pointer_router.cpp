#include "engine/ui/pointer_router.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/i_drag_handler.h"
#include "engine/ui/i_pointer_down_handler.h"
#include "engine/ui/i_pointer_up_handler.h"

namespace engine {
namespace {

// The last graphic in drawing order (parents before children, siblings in order) under the point.
Graphic* LastHitIn(const SceneObject& object, const glm::vec2& point) {
  if (!object.activeInHierarchy() || object.IsDestroyed())
    return nullptr;
  Graphic* hit = nullptr;
  for (const auto& c : object.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get());
        g && !g->IsDestroyed() && g->CatchesPointAt(point))
      hit = g;
  }
  for (const Transform* child : object.transform().children()) {
    if (Graphic* g = LastHitIn(child->object(), point))
      hit = g;
  }
  return hit;
}

template <class Handler>
Handler* AsLiveHandler(Component* c) {
  if (!c || c->IsDestroyed() || !c->isActiveAndEnabled())
    return nullptr;
  return dynamic_cast<Handler*>(c);
}

// A handler that throws must not take the frame down: the error is logged and routing goes on.
template <class Call>
void Deliver(Component& target, const char* what, Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + target.gameObject().Path() + ": " + e.what());
  }
}

}  // namespace

Graphic* PointerRouter::RaycastTop(const glm::vec2& screenPoint) const {
  std::vector<Canvas*> canvases;
  for (Component* c : scene_.AllComponents()) {
    auto* canvas = dynamic_cast<Canvas*>(c);
    if (canvas && canvas->isActiveAndEnabled() &&
        canvas->renderMode == Canvas::RenderMode::ScreenSpace &&
        Canvas::RootOf(canvas->gameObject()) == canvas)
      canvases.push_back(canvas);
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder > b->sortingOrder;
  });
  // Equal orders: the later canvas draws on top, so it is asked first.
  for (std::size_t i = 0; i < canvases.size();) {
    std::size_t j = i;
    while (j < canvases.size() && canvases[j]->sortingOrder == canvases[i]->sortingOrder)
      ++j;
    for (std::size_t k = j; k > i; --k) {
      if (Graphic* g = LastHitIn(canvases[k - 1]->gameObject(), screenPoint))
        return g;
    }
    i = j;
  }
  return nullptr;
}

Component* PointerRouter::PressTarget(int pointerId) const {
  auto it = pressed_.find(pointerId);
  return it == pressed_.end() ? nullptr : it->second.Get();
}

void PointerRouter::Route(const PointerEvent& event) {
  switch (event.kind) {
    case PointerEvent::Kind::Down: {
      // A press of a pointer still held here means its release was lost: end that touch first,
      // so its target is not left pressed.
      if (PressTarget(event.pointerId)) {
        PointerEvent release = event;
        release.kind = PointerEvent::Kind::Up;
        Route(release);
      }
      pressed_.erase(event.pointerId);
      Graphic* hit = RaycastTop(event.position);
      if (!hit)
        return;
      for (const Transform* t = &hit->transform(); t; t = t->parent()) {
        for (const auto& c : t->object().components()) {
          if (auto* handler = AsLiveHandler<IPointerDownHandler>(c.get())) {
            pressed_[event.pointerId] = c.get();
            Deliver(*c, "press", [&] { handler->OnPointerDown(event); });
            return;
          }
        }
      }
      return;
    }
    case PointerEvent::Kind::Drag:
      if (auto* handler = AsLiveHandler<IDragHandler>(PressTarget(event.pointerId)))
        Deliver(*PressTarget(event.pointerId), "drag", [&] { handler->OnDrag(event); });
      return;
    case PointerEvent::Kind::Up: {
      Component* target = PressTarget(event.pointerId);
      pressed_.erase(event.pointerId);
      if (auto* handler = AsLiveHandler<IPointerUpHandler>(target))
        Deliver(*target, "release", [&] { handler->OnPointerUp(event); });
      return;
    }
  }
}

void PointerRouter::DeliverInput() {
  // A copy: a handler may queue events, which belong to the next frame.
  const std::vector<PointerEvent> events = Input::PointerEventsThisFrame();
  for (const PointerEvent& e : events)
    Route(e);
}

}  // namespace engine
