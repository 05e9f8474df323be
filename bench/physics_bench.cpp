// The duel-sized world (two bottles of two colliders each, floor, two walls, ceiling, 24 falling
// pieces) stepped through the engine and, in the same run, the identical world on bare Bullet.
// At the end it prints both medians per step and their ratio.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kStepsPerRun = 150;  // three seconds: the pieces fall, bounce and pile up

struct Box {
  glm::vec3 position, size;
};
const Box kScenery[] = {{{0, -0.5f, 0}, {12, 1, 4}},
                        {{-6, 8, 0}, {1, 18, 4}},
                        {{6, 8, 0}, {1, 18, 4}},
                        {{0, 17, 0}, {12, 1, 4}}};
constexpr float kBottleBody[3] = {0.6f, 1.2f, 0.6f};
constexpr float kHeadY = 0.8f, kHeadRadius = 0.25f;
constexpr float kPieceSize[3] = {0.3f, 0.2f, 0.25f};
constexpr float kPieceMass = 0.2f;

glm::vec3 BottlePosition(int i) {
  return {i ? 2.0f : -2.0f, 1, 0};
}
glm::vec3 BottleVelocity(int i) {
  return {i ? -6.0f : 6.0f, 9, 0};
}
glm::vec3 PiecePosition(int i) {
  return {-3 + 0.25f * i, 4 + 0.3f * (i % 5), 0.1f * (i % 3)};
}
glm::quat PieceRotation(int i) {
  return glm::angleAxis(0.3f * i, glm::normalize(glm::vec3(1, 2, 3)));
}

// --- through the engine ---

struct EngineWorld {
  EngineWorld() {
    engine::Time::Reset();
    scene.Awake();
    for (const Box& b : kScenery) {
      engine::SceneObject& o = scene.CreateObject("wall");
      o.transform().SetPosition(b.position);
      o.AddComponent<engine::BoxCollider>().size = b.size;
    }
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject& o = scene.CreateObject("bottle");
      o.transform().SetPosition(BottlePosition(i));
      auto& rb = o.AddComponent<engine::RigidBody>();
      rb.constraints = engine::RigidbodyConstraints::FreezePositionZ |
                       engine::RigidbodyConstraints::FreezeRotationX |
                       engine::RigidbodyConstraints::FreezeRotationY;
      rb.SetVelocity(BottleVelocity(i));
      o.AddComponent<engine::BoxCollider>().size = {kBottleBody[0], kBottleBody[1], kBottleBody[2]};
      engine::SceneObject& head = scene.CreateObject("head", &o.transform());
      head.transform().SetLocalPosition({0, kHeadY, 0});
      head.AddComponent<engine::SphereCollider>().radius = kHeadRadius;
    }
    for (int i = 0; i < 24; ++i) {
      engine::SceneObject& o = scene.CreateObject("piece");
      o.transform().SetPosition(PiecePosition(i));
      o.transform().SetRotation(PieceRotation(i));
      o.AddComponent<engine::BoxCollider>().size = {kPieceSize[0], kPieceSize[1], kPieceSize[2]};
      o.AddComponent<engine::RigidBody>().mass = kPieceMass;
    }
    world = &scene.GetSystem<engine::PhysicsWorld>();
    world->PhysicsStep(kStep);  // everything joins the world
  }
  void Step() { world->PhysicsStep(kStep); }

  engine::Scene scene;
  engine::PhysicsWorld* world = nullptr;
};

// --- bare Bullet, the same shapes, masses and settings ---

btVector3 Bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

// Bullet multiplies the two frictions of a pair where the engine averages them; this gives the
// engine's default pair value of 0.6 either way.
const float kFriction = std::sqrt(0.6f);

float AngularDamping() {
  // The engine's default angular drag of 0.05 as Bullet's per-second fraction.
  return static_cast<float>(1.0 - std::pow(1.0 - 0.05 * kStep, 1.0 / kStep));
}

struct BulletWorld {
  BulletWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    for (const Box& b : kScenery) {
      shapes.push_back(std::make_unique<btBoxShape>(Bt(b.size * 0.5f)));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      o->setFriction(kFriction);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(b.position)));
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      statics.push_back(std::move(o));
    }
    for (int i = 0; i < 2; ++i) {
      auto compound = std::make_unique<btCompoundShape>(false);
      shapes.push_back(std::make_unique<btBoxShape>(
          btVector3(kBottleBody[0], kBottleBody[1], kBottleBody[2]) * 0.5f));
      compound->addChildShape(btTransform::getIdentity(), shapes.back().get());
      shapes.push_back(std::make_unique<btSphereShape>(kHeadRadius));
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, kHeadY, 0)),
                              shapes.back().get());
      btRigidBody& body = AddBody(std::move(compound), 1, BottlePosition(i), glm::quat(1, 0, 0, 0));
      body.setLinearFactor(btVector3(1, 1, 0));
      body.setAngularFactor(btVector3(0, 0, 1));
      body.setLinearVelocity(Bt(BottleVelocity(i)));
    }
    for (int i = 0; i < 24; ++i) {
      auto compound = std::make_unique<btCompoundShape>(false);
      shapes.push_back(std::make_unique<btBoxShape>(
          btVector3(kPieceSize[0], kPieceSize[1], kPieceSize[2]) * 0.5f));
      compound->addChildShape(btTransform::getIdentity(), shapes.back().get());
      AddBody(std::move(compound), kPieceMass, PiecePosition(i), PieceRotation(i));
    }
    Step();
  }
  ~BulletWorld() {
    for (auto& b : bodies)
      world.removeRigidBody(b.get());
    for (auto& o : statics)
      world.removeCollisionObject(o.get());
  }

  btRigidBody& AddBody(std::unique_ptr<btCompoundShape> shape, float mass, glm::vec3 position,
                       glm::quat rotation) {
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_startWorldTransform =
        btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), Bt(position));
    info.m_angularDamping = AngularDamping();
    info.m_friction = kFriction;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    shapes.push_back(std::move(shape));
    return *bodies.back();
  }
  void Step() { world.stepSimulation(kStep, 0, kStep); }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

// Time per step, over a run of the falling world built afresh outside the timing.
template <class World>
void StepWorld(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    state.ResumeTiming();
    for (int i = 0; i < kStepsPerRun; ++i)
      world->Step();
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  // Steps per second, inverted: seconds per step.
  state.counters["per_step"] =
      benchmark::Counter(kStepsPerRun * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(StepWorld<EngineWorld>)
    ->Name("DuelWorld/engine")
    ->Repetitions(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StepWorld<BulletWorld>)
    ->Name("DuelWorld/bullet")
    ->Repetitions(15)
    ->Unit(benchmark::kMillisecond);

// Keeps the medians so the closing line can compare them.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.aggregate_name == "median" && r.counters.count("per_step"))
        medians[r.run_name.function_name] = r.counters.at("per_step") * 1e6;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto engine = reporter.medians.find("DuelWorld/engine");
  auto bullet = reporter.medians.find("DuelWorld/bullet");
  if (engine != reporter.medians.end() && bullet != reporter.medians.end()) {
    std::printf("median step: engine %.1f us, bullet %.1f us, ratio %.3f (goal <= 1.25)\n",
                engine->second, bullet->second, engine->second / bullet->second);
  }
  benchmark::Shutdown();
  return 0;
}
