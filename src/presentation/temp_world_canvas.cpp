#include "presentation/temp_world_canvas.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "presentation/ui_manager.h"

void TempWorldCanvas::OnStart() {
  UIManager* ui = UIManager::Instance();
  engine::SceneObject* worldCanvas = ui ? ui->worldCanvas.Get() : nullptr;
  if (!worldCanvas) {
    engine::Log::Warning("TempWorldCanvas on " + object().Path() + ": no world canvas to join");
    return;
  }
  // A copy of the list: every move takes a child out of it.
  const std::vector<engine::Transform*> children = transform().children();
  for (engine::Transform* child : children) {
    engine::SceneObject& element = child->object();
    // Where it shows now: its pivot as its world canvas draws it, or, outside one, its place in
    // the world, which is where the world canvas will show it.
    glm::vec3 shown = child->position();
    engine::RectTransform::WorldPivotOf(element, shown);
    child->SetParent(&worldCanvas->transform(), true);
    // The world canvas lays a UI element out by its anchors; its local offset takes up the rest.
    glm::vec3 now;
    if (element.GetComponent<engine::RectTransform>() &&
        engine::RectTransform::WorldPivotOf(element, now)) {
      const glm::mat4 toCanvas = glm::inverse(worldCanvas->transform().WorldMatrix());
      const glm::vec3 by = glm::vec3(toCanvas * glm::vec4(shown - now, 0.0f));
      child->SetLocalPosition(child->localPosition() + glm::vec3(by.x, by.y, 0.0f));
    }
  }
  scene().Destroy(object());
}

void TempWorldCanvas::Register(engine::Registry& r) {
  r.Add<TempWorldCanvas>("TempWorldCanvas");
}
