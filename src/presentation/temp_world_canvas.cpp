#include "presentation/temp_world_canvas.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"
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
  for (engine::Transform* child : children)
    child->SetParent(&worldCanvas->transform(), true);
  scene().Destroy(object());
}

void TempWorldCanvas::Register(engine::Registry& r) {
  r.Add<TempWorldCanvas>("TempWorldCanvas");
}
