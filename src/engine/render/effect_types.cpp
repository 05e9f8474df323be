/*
 * Describes ParticleSystem to the registry: its settings, the labels of its two enums and the
 * methods that can be called by name. The strings stand apart from the C++ names, so renaming a
 * member in code leaves its registered name unchanged.
 */
#include "engine/render/particle_system.h"
#include "engine/scene/type_registration.h"

namespace engine {

void RegisterEffectTypes(Registry& r) {
  using P = ParticleSystem;
  // burstCount and maxParticles share kMaxParticles as their upper bound, so changing that
  // constant moves both ranges, while rateOverTime has a limit of its own.
  r.Add<P>("ParticleSystem")
      .Field("playOnAwake", &P::playOnAwake)
      .Field("looping", &P::looping)
      .Field("destroyWhenDone", &P::destroyWhenDone)
      .Field("duration", &P::duration)
      .Field("burstCount", &P::burstCount)
      .Range(0, P::kMaxParticles)
      .Field("rateOverTime", &P::rateOverTime)
      .Range(0, 1e6)
      .Field("maxParticles", &P::maxParticles)
      .Range(0, P::kMaxParticles)
      .Field("lifetime", &P::lifetime)
      .Field("speed", &P::speed)
      .Field("direction", &P::direction)
      .Field("spread", &P::spread)
      .Field("radius", &P::radius)
      .Field("startSize", &P::startSize)
      .Field("sizeOverLife", &P::sizeOverLife)
      .Field("startColor", &P::startColor)
      .Field("endColor", &P::endColor)
      .Field("gravity", &P::gravity)
      .Field("drag", &P::drag)
      .Enum("space", &P::space, {"World", "Local"})
      .Enum("shape", &P::shape, {"Dot", "Star", "Spark"})
      .Method("Play", &P::Play)
      .Method("Stop", &P::Stop)
      .Method("Clear", &P::Clear)
      .Method("Emit", &P::Emit);
}

}  // namespace engine
