/*
 * Runs each effect on the CPU: Play, Simulate or a direct call reaches Emit, which appends
 * particles, and Simulate moves them, ages them and removes the expired ones through Drop. The
 * systems of a scene share one Budget, so its count must rise in Emit and fall in Drop by exactly
 * the number of particles added or removed. OnCreate has to come before emission, since it finds
 * that budget and seeds the random stream.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/registry.h"

namespace engine {

// The live particles of every system in one scene.
struct ParticleSystem::Budget : SceneSystem {
  explicit Budget(Scene&) {}
  int live = 0;
};

void ParticleSystem::OnCreate() {
  budget_ = &scene().GetSystem<Budget>();
  Reseed();
}

// The low half is a non-zero constant, so the state can't be zero whatever the generator returns;
// xorshift would stay at zero forever.
void ParticleSystem::Reseed() {
  // One draw from the game's generator per system: a seeded run replays its effects exactly,
  // while the hundreds of per-particle draws stay off the game's own sequence.
  rng_ = (static_cast<uint64_t>(Random::Next()) << 32) | 0x9e3779b9u;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake)
    Play();
}

// Simulating first lets the object go in the same frame as its last particle. Without played_, an
// effect still waiting for its first Play would be destroyed at once.
void ParticleSystem::OnFrame() {
  Simulate(Time::DeltaTime());
  if (destroyWhenDone && played_ && !playing_ && particles_.empty())
    scene().Destroy(gameObject());
}

float ParticleSystem::Draw(float lo, float hi) {
  // xorshift64*: cheap, and its own stream (see OnCreate).
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  const uint64_t r = rng_ * 0x2545F4914F6CDD1DULL;
  // The top 24 bits fit a float exactly, so u lies in [0, 1).
  const float u = static_cast<float>(r >> 40) / static_cast<float>(1u << 24);
  return lo + (hi - lo) * u;
}

// Restarts the emission clock and emits the burst within the call; particles still alive from an
// earlier play stay.
void ParticleSystem::Play() {
  playing_ = true;
  played_ = true;
  emitClock_ = 0;
  emitCarry_ = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop() {
  playing_ = false;
}

void ParticleSystem::Clear() {
  Drop(0);
}

void ParticleSystem::OnDestroy() {
  Drop(0);
}

// The budget is reduced before the erase, while size() still counts the particles being dropped.
void ParticleSystem::Drop(std::size_t from) {
  if (from >= particles_.size())
    return;
  if (budget_ != nullptr)
    budget_->live -= static_cast<int>(particles_.size() - from);
  particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(from), particles_.end());
}

void ParticleSystem::Emit(int count) {
  const Transform& t = transform();
  const glm::quat rotation = t.rotation();
  glm::vec3 axis = glm::length(direction) > 0 ? glm::normalize(direction) : glm::vec3(0, 1, 0);
  // A basis around the cone's axis.
  glm::vec3 side = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  // The helper vector is chosen away from the axis, because the cross product of near-parallel
  // vectors is almost zero and can't be normalized reliably.
  glm::vec3 u = glm::normalize(glm::cross(axis, side));
  glm::vec3 v = glm::cross(axis, u);
  // A spread of 180 gives -1, the whole sphere; 90 gives 0, a hemisphere; 0 gives 1, the axis
  // alone.
  const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  const int own = std::clamp(maxParticles, 0, kMaxParticles) - static_cast<int>(particles_.size());
  const int shared = budget_ != nullptr ? kMaxSceneParticles - budget_->live : own;
  // With maxParticles 256 and 250 alive, a burst of 20 becomes 6. Lowering maxParticles below the
  // live count makes `own` negative, which the next check turns into no emission.
  count = std::min({count, own, shared});
  if (count <= 0)
    return;
  if (budget_ != nullptr)
    budget_->live += count;
  particles_.reserve(particles_.size() + static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Uniform over the spherical cap of the cone.
    const float z = Draw(cosMax, 1.0f);
    const float phi = Draw(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    glm::vec3 dir = axis * z + u * (r * std::cos(phi)) + v * (r * std::sin(phi));
    Particle p;
    p.lifetime = Draw(lifetime.x, lifetime.y);
    p.size = Draw(startSize.x, startSize.y);
    p.spin = Draw(0.0f, 360.0f);
    // Offset and velocity share one direction, so particles fly straight out from the centre.
    glm::vec3 local = dir * Draw(0.0f, radius);
    glm::vec3 vel = dir * Draw(speed.x, speed.y);
    // World particles are fixed in the world at birth and ignore later moves of the object; local
    // ones follow it, being transformed only when read.
    if (space == Space::World) {
      p.position = t.TransformPoint(local);
      p.velocity = rotation * vel;
    } else {
      p.position = local;
      p.velocity = vel;
    }
    particles_.push_back(p);
  }
}

// Expired particles leave before new ones are emitted, which frees room under both limits, and
// newcomers are not moved until the next step.
void ParticleSystem::Simulate(float dt) {
  if (dt <= 0)
    return;
  // Stops at zero so that a large drag or a long step halts a particle instead of reversing it.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.spin += 90.0f * dt;
  }
  Drop(static_cast<std::size_t>(
      std::remove_if(particles_.begin(), particles_.end(),
                     [](const Particle& p) { return p.age >= p.lifetime; }) -
      particles_.begin()));

  if (!playing_)
    return;
  emitClock_ += dt;
  if (rateOverTime > 0) {
    // Never more owed than one system can hold, so the count always fits an int.
    emitCarry_ = std::min(emitCarry_ + rateOverTime * dt, static_cast<float>(kMaxParticles) + 1);
    // The fraction is carried over: at 50 per second a 0.03 s step owes 1.5, so one is emitted and
    // 0.5 waits.
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (emitClock_ >= duration) {
    if (looping) {
      // Keeps the overshoot, so loops don't drift: with a duration of 1, a clock at 1.05 restarts
      // at 0.05.
      emitClock_ -= duration;
      Emit(burstCount);
    } else {
      playing_ = false;
    }
  }
}

glm::vec4 ParticleSystem::ColorAt(const Particle& p) const {
  return glm::mix(startColor, endColor, std::clamp(LifeFraction(p), 0.0f, 1.0f));
}

// A particle born at 0.4 with sizeOverLife (1, 0) measures 0.2 halfway through its life.
float ParticleSystem::SizeAt(const Particle& p) const {
  const float f = std::clamp(LifeFraction(p), 0.0f, 1.0f);
  return p.size * (sizeOverLife.x + (sizeOverLife.y - sizeOverLife.x) * f);
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return space == Space::World ? p.position : transform().TransformPoint(p.position);
}

// Only the rotation applies, as in Emit, so the object's scale doesn't change the speed.
glm::vec3 ParticleSystem::WorldVelocity(const Particle& p) const {
  return space == Space::World ? p.velocity : transform().rotation() * p.velocity;
}

// Emit clamps maxParticles again, since code can set the public field without passing through
// these ranges.
void ParticleSystem::Register(Registry& r) {
  using P = ParticleSystem;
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
