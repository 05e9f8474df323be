#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {
class Registry;
}

// One-shot effect presets for scene bindings: each spawns a copy of its template into `canvas`,
// posed by the pose source's local position and rotation, and removes it after a fixed lifetime.
// The win presets show `Panel` first; Fire and FireWorks hide it afterwards.
class ParticleInit : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::SceneObject> smoke;
  engine::Handle<engine::SceneObject> target;
  engine::Handle<engine::SceneObject> FireWorkTarget;
  engine::Handle<engine::SceneObject> WinEffectTarget;
  engine::Handle<engine::Canvas> canvas;
  engine::Handle<engine::SceneObject> FireWork;
  engine::Handle<engine::SceneObject> Winnefect1;
  engine::Handle<engine::SceneObject> Winnefect2;
  engine::Handle<engine::SceneObject> Winnefect3;
  engine::Handle<engine::SceneObject> Panel;

  void Fire();
  void FireWorks();
  void Win1();
  void Win2();
  void Win3();

 private:
  void Spawn(const engine::Handle<engine::SceneObject>& effect,
             const engine::Handle<engine::SceneObject>& poseSource, float lifetime);
  void ShowPanel(bool show);
};
