#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Registry;

// CPU particles, simulated in OnFrame on game time so headless runs carry them like any other
// state. Ranges are [min, max] pairs drawn per particle; "over life" pairs are [at birth, at
// death], blended linearly with age. Under a screen-space canvas the units are pixels.
//
// Particles cost memory and drawing time: one system holds at most kMaxParticles (its
// `maxParticles` must lie in 0..kMaxParticles), and all the systems of a scene together at most
// kMaxSceneParticles; emission past either is dropped.
class ParticleSystem : public Component {
 public:
  static void Register(Registry& registry);
  static constexpr int kMaxParticles = 10'000;
  static constexpr int kMaxSceneParticles = 50'000;

  enum class Space { World, Local };
  enum class Shape { Dot, Star, Spark };

  struct Particle {
    glm::vec3 position{0.0f};  // world or local, by `space`
    glm::vec3 velocity{0.0f};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float spin = 0;  // degrees, for stars
  };

  bool playOnAwake = true;
  bool looping = false;
  float duration = 1;      // seconds of emission per play
  int burstCount = 20;     // emitted at once when play starts
  float rateOverTime = 0;  // particles per second while emitting
  int maxParticles = 256;
  glm::vec2 lifetime{0.5f, 1.0f};
  glm::vec2 speed{2.0f, 5.0f};
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // in the object's frame
  float spread = 180;                     // half angle of the emission cone, degrees
  float radius = 0;                       // emission from a sphere of this radius
  glm::vec2 startSize{0.2f, 0.4f};
  glm::vec2 sizeOverLife{1.0f, 0.0f};
  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  glm::vec3 gravity{0.0f};
  float drag = 0;  // fraction of speed lost per second
  Space space = Space::World;
  Shape shape = Shape::Dot;
  // A one-off effect spawned as a copy removes its object once it has played and its last
  // particle is gone, so copies do not pile up in the scene.
  bool destroyWhenDone = false;

  void Play();
  void Stop();  // stops emitting; live particles run out their lives
  void Clear();
  void Emit(int count);
  // One draw from the game's generator for the system's own stream, as at its creation; a kept
  // copy of an effect brought back to life draws it again, as a new copy would.
  void Reseed();
  bool IsPlaying() const { return playing_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Age over lifetime, 0..1.
  static float LifeFraction(const Particle& p) { return p.lifetime > 0 ? p.age / p.lifetime : 1; }
  glm::vec4 ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;
  // Where the renderer draws it, and which way it moves there.
  glm::vec3 WorldPosition(const Particle& p) const;
  glm::vec3 WorldVelocity(const Particle& p) const;

  void OnCreate() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnFrame() override;

  // Advances by dt seconds of game time (OnFrame passes the frame's step).
  void Simulate(float dt);

 private:
  struct Budget;
  float Draw(float lo, float hi);
  // Forgets the particles from index `from` on, giving them back to the scene's budget.
  void Drop(std::size_t from);
  Budget* budget_ = nullptr;
  uint64_t rng_ = 0;
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool played_ = false;
  float emitClock_ = 0;
  float emitCarry_ = 0;
};

}  // namespace engine
