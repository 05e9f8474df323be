/*
 * Handles the pick-up in one trigger callback: colliders without the player tag are ignored, and
 * each linked part is switched only if its handle resolves.
 */
#include "presentation/coin.h"

#include "engine/scene/registry.h"
#include "presentation/sound_cue.h"

void Coin::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player"))
    return;
  if (engine::SceneObject* effect = coinParticle.Get())
    effect->SetActive(true);
  // With the collider off, the player passing through again does not replay the sound.
  if (engine::Collider* c = coll.Get())
    c->SetEnabled(false);
  if (engine::SceneObject* body = meshh.Get())
    body->SetActive(false);
  Mirthwell::PlaySoundCue(Mirthwell::SoundCue::Coin, 1, transform().position());
}

void Coin::Register(engine::Registry& r) {
  r.Add<Coin>("Coin")
      .Field("coinParticle", &Coin::coinParticle)
      .Required()
      .Field("coll", &Coin::coll)
      .Required()
      .Field("meshh", &Coin::meshh)
      .Required();
}
