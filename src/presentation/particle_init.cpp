/*
 * Plays one-shot effects by copying a template object under the canvas and scheduling the copy's
 * removal. The public presets differ only in template, pose source, lifetime and whether the panel
 * is shown or hidden; Spawn and ShowPanel do the work. Copies are independent, so calling a preset
 * again before the last one has expired gives overlapping effects.
 */
#include "presentation/particle_init.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"

void ParticleInit::Spawn(const engine::Handle<engine::SceneObject>& effect,
                         const engine::Handle<engine::SceneObject>& poseSource, float lifetime) {
  engine::SceneObject* original = effect.Get();
  engine::SceneObject* pose = poseSource.Get();
  engine::Canvas* parent = canvas.Get();
  if (!original || !pose || !parent)
    return;  // the scene forgot a reference: no effect rather than a crash
  // The pose source marks the spot in the canvas's own frame, whatever its own parent is.
  const glm::vec3 position = pose->transform().localPosition();
  // Position and rotation are taken as local values and read as if the pose source were a direct
  // child of the canvas.
  const glm::quat rotation = pose->transform().localRotation();
  // The canvas transform turns that local pose into the world pose which the copy is created with.
  engine::Transform& frame = parent->transform();
  // Placed before it wakes, so its effects start where they are shown.
  engine::SceneObject& copy = scene().Instantiate(*original, frame.TransformPoint(position),
                                                  frame.rotation() * rotation, &frame);
  // The local pose is written again once the copy has its parent, so it ends on exactly the
  // source's values, and the scale comes from the template rather than the pose source.
  copy.transform().SetLocalPosition(position);
  copy.transform().SetLocalRotation(rotation);
  copy.transform().SetLocalScale(original->transform().localScale());
  scene().Destroy(copy, lifetime);
}

void ParticleInit::ShowPanel(bool show) {
  if (engine::SceneObject* panel = Panel.Get())
    panel->SetActive(show);
}

void ParticleInit::Fire() {
  // The panel call stands apart from the spawn: with an empty `smoke` or `target` no effect
  // appears, yet the panel is still hidden.
  Spawn(smoke, target, 0.5f);
  ShowPanel(false);
}

void ParticleInit::FireWorks() {
  Spawn(FireWork, FireWorkTarget, 3.0f);
  ShowPanel(false);
}

void ParticleInit::Win1() {
  ShowPanel(true);
  Spawn(Winnefect1, WinEffectTarget, 2.0f);
}

void ParticleInit::Win2() {
  ShowPanel(true);
  Spawn(Winnefect2, WinEffectTarget, 2.0f);
}

void ParticleInit::Win3() {
  ShowPanel(true);
  Spawn(Winnefect3, WinEffectTarget, 2.0f);
}

void ParticleInit::Register(engine::Registry& r) {
  r.Add<ParticleInit>("ParticleInit")
      .Field("smoke", &ParticleInit::smoke)
      .Field("target", &ParticleInit::target)
      .Field("FireWorkTarget", &ParticleInit::FireWorkTarget)
      .Field("WinEffectTarget", &ParticleInit::WinEffectTarget)
      .Field("canvas", &ParticleInit::canvas)
      .Field("FireWork", &ParticleInit::FireWork)
      .Field("Winnefect1", &ParticleInit::Winnefect1)
      .Field("Winnefect2", &ParticleInit::Winnefect2)
      .Field("Winnefect3", &ParticleInit::Winnefect3)
      .Field("Panel", &ParticleInit::Panel)
      .Method("Fire", &ParticleInit::Fire)
      .Method("FireWorks", &ParticleInit::FireWorks)
      .Method("Win1", &ParticleInit::Win1)
      .Method("Win2", &ParticleInit::Win2)
      .Method("Win3", &ParticleInit::Win3);
}
