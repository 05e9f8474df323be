// The duel's own world, stepped through the engine and as a bare Bullet program, in one process.
//
// The engine side is assets/scenes/duel.json loaded through the scene loader; the bare side is
// built from the numbers of that very scene (poses, sizes, masses, drags, frictions, freezes):
// the bottles as compounds of their two boxes, the shatter pieces as plain boxes, the walls as
// static objects and the coins as triggers. Both get the same launches at the same steps, the
// same sweep for the continuously detected bottles, begin-touch reports, a collected coin leaving
// the world, and the bot's shatter at the same step. The two step in turn, step by step, so a
// change in the machine's speed falls on both; each run's mean per step is kept, and the medians
// over the runs and the ratio of the totals are printed for the duel before the shatter and after
// it, with the heap allocations per step of each side. The bare side's steps in which the
// bottles begin touching are also held against its other steps of the duel.
//
//   physics_bench [--runs N]
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "duel/bottle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "game/registration_list.h"

// --- counting heap allocations: operator new for the engine's own containers, Bullet's
// aligned allocator for Bullet's (both worlds share it). Not inlined, so the compiler never
// pairs a caller's new with the free inside delete. ---

namespace {
long g_allocations = 0;
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  return operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

void* CountedBulletAlloc(std::size_t size) {
  ++g_allocations;
  return std::malloc(size);
}
void BulletFree(void* p) {
  std::free(p);
}

constexpr float kStep = 0.02f;
constexpr int kDuelSteps = 500;  // ten seconds of launches, flights and hits
constexpr int kShatterStep = kDuelSteps;
constexpr int kShatteredSteps = 300;  // six seconds of pieces falling and settling
constexpr int kTotalSteps = kDuelSteps + kShatteredSteps;
// Who launches when. Between launches the bottles spin and feel their own extra gravity, as
// the game's bottles do; a launch sends a bottle along its up axis. Each run shifts the
// schedule, so the runs fly different duels: one duel's flight path would weigh on one side's
// figure as much as its overhead does, since the two worlds drift apart within seconds.
constexpr int kPlayerEvery = 45;
constexpr int kBotEvery = 37;

bool LaunchesAt(int bottle, int step, int run) {
  const int first = bottle ? 20 + (run * 7) % 31 : 5 + (run * 3) % 17;
  const int every = bottle ? kBotEvery : kPlayerEvery;
  return step < kShatterStep && step >= first && (step - first) % every == 0;
}

// The game's own launch: sideways speed kept (capped), vertical speed replaced by the shot.
glm::vec3 LaunchVelocity(const Bottle& bottle, glm::vec3 velocity, glm::quat rotation) {
  const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
  const float x = std::clamp(velocity.x, -bottle.maxSpeedX, bottle.maxSpeedX);
  return glm::vec3(x, 0, velocity.z) + up * bottle.shootForce;
}

// The bench's own copy of each bottle's drive, the same for both sides.
struct Drive {
  const Bottle* bottle = nullptr;
  float cooldown = 0;
};

float DampingFor(float drag, float dt) {
  if (!(drag > 0))
    return 0;
  const double factor = std::clamp(1.0 - static_cast<double>(drag) * dt, 0.0, 1.0);
  return static_cast<float>(std::clamp(1.0 - std::pow(factor, 1.0 / dt), 0.0, 1.0));
}

btTransform PoseOf(const engine::Collider& c) {
  return btTransform(engine::ToBullet(c.transform().rotation()),
                     engine::ToBullet(c.transform().TransformPoint(c.center)));
}

btTransform PoseOf(const engine::RigidBody& b) {
  return btTransform(engine::ToBullet(b.transform().rotation()),
                     engine::ToBullet(b.transform().position()));
}

engine::RigidBody& BodyAt(engine::Scene& scene, const char* path) {
  engine::SceneObject* o = scene.Find(path);
  engine::RigidBody* body = o ? o->GetComponent<engine::RigidBody>() : nullptr;
  if (!body) {
    std::fprintf(stderr, "physics_bench: the duel scene has no body at %s\n", path);
    std::exit(1);
  }
  return *body;
}

// --- the engine side: the scene as the game loads it, its physics world stepped alone ---

struct EngineDuel {
  EngineDuel() {
    scene = engine::LoadScene(std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json");
    scene->Awake();
    // One short frame runs every start (the bottles put their pieces away) without a step.
    engine::PlayFrame(*scene, 0.001f);
    world = &scene->GetSystem<engine::PhysicsWorld>();
    bottles[0] = &BodyAt(*scene, "Player/Bottle");
    bottles[1] = &BodyAt(*scene, "Bot/Bottle");
    broken = scene->Find("Bot/Broken");
    const glm::quat toBody = glm::conjugate(bottles[1]->rotation());
    brokenOffset = toBody * (broken->transform().position() - bottles[1]->position());
    brokenTurn = toBody * broken->transform().rotation();
  }

  glm::vec3 Velocity(int i) const { return bottles[i]->velocity(); }
  glm::quat Rotation(int i) const { return bottles[i]->rotation(); }
  void Launch(int i, glm::vec3 velocity) { bottles[i]->SetVelocity(velocity); }
  void Push(int i, glm::vec3 force) { bottles[i]->AddForce(force); }
  void Turn(int i, glm::quat turn) { bottles[i]->SetRotation(bottles[i]->rotation() * turn); }
  // As the bottle's own shatter: the pieces take the bottle's place and velocity.
  void Shatter() {
    engine::RigidBody& bot = *bottles[1];
    const glm::quat turn = bot.rotation();
    broken->transform().SetPosition(bot.position() + turn * brokenOffset);
    broken->transform().SetRotation(turn * brokenTurn);
    broken->SetActive(true);
    bot.object().SetActive(false);
    for (engine::Transform* piece : broken->transform().children()) {
      if (auto* body = piece->object().GetComponent<engine::RigidBody>()) {
        body->isKinematic = false;
        body->useGravity = true;
        body->SetVelocity(bot.velocity());
      }
    }
  }
  void Step() { world->PhysicsStep(kStep); }

  std::unique_ptr<engine::Scene> scene;
  engine::PhysicsWorld* world = nullptr;
  engine::RigidBody* bottles[2] = {};
  engine::SceneObject* broken = nullptr;
  glm::vec3 brokenOffset{0.0f};
  glm::quat brokenTurn{1, 0, 0, 0};
};

// --- the bare side: the same world written straight on Bullet ---

// Bullet multiplies the frictions (and restitutions) of a pair where the engine averages them;
// square roots give the same value for a pair of equal materials and a close one otherwise.
float PairValue(float v) {
  return std::sqrt(std::max(v, 0.0f));
}

struct BareDuel {
  // A collision object's user index: 0 scenery, 1 trigger, 2 body.
  enum Kind { kScenery = 0, kTrigger = 1, kBody = 2 };

  struct Body {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btRigidBody> body;
    bool sweeps = false;
    bool collects = false;  // a body that picks up coins
    float sweepThreshold = 0;
  };

  struct Pair {
    const btCollisionObject* a;
    const btCollisionObject* b;
    int partA, partB;
    friend bool operator<(const Pair& x, const Pair& y) {
      if (x.a != y.a)
        return x.a < y.a;
      if (x.b != y.b)
        return x.b < y.b;
      return x.partA != y.partA ? x.partA < y.partA : x.partB < y.partB;
    }
    friend bool operator==(const Pair& x, const Pair& y) {
      return x.a == y.a && x.b == y.b && x.partA == y.partA && x.partB == y.partB;
    }
  };

  struct Point {
    btVector3 position, normal;
  };

  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  explicit BareDuel(EngineDuel& from) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Scenery and coins: every collider with no body.
    from.scene->ForEachObject([&](engine::SceneObject& o) {
      if (!o.activeInHierarchy())
        return;
      for (engine::Collider* c : o.GetComponents<engine::Collider>()) {
        if (!c->enabled() || c->attachedRigidbody())
          continue;
        shapes.push_back(c->CreateShape(c->transform().lossyScale()));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        object->setWorldTransform(PoseOf(*c));
        object->setFriction(PairValue(c->friction));
        object->setRestitution(PairValue(c->bounciness));
        int group = btBroadphaseProxy::StaticFilter;
        int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
        if (c->isTrigger) {
          object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
          object->setUserIndex(kTrigger);
          group = btBroadphaseProxy::SensorTrigger;
          mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger ^
                 btBroadphaseProxy::StaticFilter;
        }
        world.addCollisionObject(object.get(), group, mask);
        statics.push_back(std::move(object));
      }
    });
    for (int i = 0; i < 2; ++i)
      bottles[i] = &AddBody(*from.bottles[i], PoseOf(*from.bottles[i]));
    // The pieces' poses relative to the bot's body, for the shatter.
    const btTransform brokenPose(engine::ToBullet(from.brokenTurn),
                                 engine::ToBullet(from.brokenOffset));
    const btTransform brokenNow(engine::ToBullet(from.broken->transform().rotation()),
                                engine::ToBullet(from.broken->transform().position()));
    for (engine::Transform* piece : from.broken->transform().children()) {
      if (engine::RigidBody* body = piece->object().GetComponent<engine::RigidBody>())
        pieces.push_back({body, brokenPose * (brokenNow.inverse() * PoseOf(*body))});
    }
    currentPairs.reserve(256);
    touching.reserve(256);
    points.reserve(64);
  }
  ~BareDuel() {
    for (auto& b : bodies) {
      if (b->body->isInWorld())
        world.removeRigidBody(b->body.get());
    }
    for (auto& o : statics) {
      if (o->getBroadphaseHandle())
        world.removeCollisionObject(o.get());
    }
  }

  // A body with the engine body's colliders: one shape alone, or a compound of several.
  Body& AddBody(const engine::RigidBody& from, const btTransform& pose) {
    auto b = std::make_unique<Body>();
    std::vector<const engine::Collider*> colliders;
    auto gather = [&](const engine::Transform& t, const auto& self) -> void {
      for (engine::Collider* c : t.object().GetComponents<engine::Collider>()) {
        if (c->enabled() && !c->isTrigger)
          colliders.push_back(c);
      }
      for (engine::Transform* child : t.children()) {
        if (!child->object().GetComponent<engine::RigidBody>())
          self(*child, self);
      }
    };
    gather(from.transform(), gather);
    const btTransform toBody = PoseOf(from).inverse();
    float friction = 0, bounciness = 0;
    for (const engine::Collider* c : colliders) {
      b->parts.push_back(c->CreateShape(c->transform().lossyScale()));
      friction = c->friction;
      bounciness = c->bounciness;
      if (c->object().CompareTag("Player"))
        b->collects = true;
    }
    if (b->parts.size() == 1 && colliders.front()->center == glm::vec3(0.0f) &&
        &colliders.front()->transform() == &from.transform()) {
      b->shape = std::move(b->parts.front());
      b->parts.clear();
    } else {
      auto compound = std::make_unique<btCompoundShape>(false);
      float inner = 0;
      for (std::size_t i = 0; i < colliders.size(); ++i) {
        compound->addChildShape(toBody * PoseOf(*colliders[i]), b->parts[i].get());
        btVector3 centre;
        btScalar radius;
        b->parts[i]->getBoundingSphere(centre, radius);
        if (b->parts[i]->getShapeType() == BOX_SHAPE_PROXYTYPE) {
          const btVector3 h = static_cast<btBoxShape&>(*b->parts[i]).getHalfExtentsWithMargin();
          radius = std::min({h.x(), h.y(), h.z()});
        }
        inner = inner == 0 ? radius : std::min(inner, radius);
      }
      b->sweepThreshold = inner * 0.25f;
      b->shape = std::move(compound);
    }
    b->collects = b->collects || from.object().CompareTag("Player");
    b->sweeps = from.collisionDetectionMode != engine::CollisionDetectionMode::Discrete;
    btVector3 inertia(0, 0, 0);
    b->shape->calculateLocalInertia(from.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(from.mass, nullptr, b->shape.get(), inertia);
    info.m_startWorldTransform = pose;
    info.m_linearDamping = DampingFor(from.drag, kStep);
    info.m_angularDamping = DampingFor(from.angularDrag, kStep);
    info.m_friction = PairValue(friction);
    info.m_restitution = PairValue(bounciness);
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kBody);
    b->body->setUserPointer(b.get());
    using C = engine::RigidbodyConstraints;
    const C c = from.constraints;
    b->body->setLinearFactor(btVector3(engine::HasAll(c, C::FreezePositionX) ? 0 : 1,
                                       engine::HasAll(c, C::FreezePositionY) ? 0 : 1,
                                       engine::HasAll(c, C::FreezePositionZ) ? 0 : 1));
    b->body->setAngularFactor(btVector3(engine::HasAll(c, C::FreezeRotationX) ? 0 : 1,
                                        engine::HasAll(c, C::FreezeRotationY) ? 0 : 1,
                                        engine::HasAll(c, C::FreezeRotationZ) ? 0 : 1));
    world.addRigidBody(b->body.get());
    bodies.push_back(std::move(b));
    return *bodies.back();
  }

  glm::vec3 Velocity(int i) const { return engine::ToGlm(bottles[i]->body->getLinearVelocity()); }
  glm::quat Rotation(int i) const {
    return engine::ToGlm(bottles[i]->body->getWorldTransform().getRotation());
  }
  void Launch(int i, glm::vec3 velocity) {
    btRigidBody& body = *bottles[i]->body;
    body.setLinearVelocity(engine::ToBullet(velocity) * body.getLinearFactor());
    body.activate(true);
  }
  void Push(int i, glm::vec3 force) {
    bottles[i]->body->applyCentralForce(engine::ToBullet(force));
    bottles[i]->body->activate(true);
  }
  void Turn(int i, glm::quat turn) {
    btRigidBody& body = *bottles[i]->body;
    btTransform pose = body.getWorldTransform();
    pose.setRotation(pose.getRotation() * engine::ToBullet(turn));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.activate(true);
  }
  void Shatter() {
    btRigidBody& bot = *bottles[1]->body;
    const btTransform pose = bot.getWorldTransform();
    const btVector3 velocity = bot.getLinearVelocity();
    world.removeRigidBody(&bot);
    for (const Piece& p : pieces) {
      Body& body = AddBody(*p.from, pose * p.fromBot);
      body.body->setLinearVelocity(velocity);
    }
  }

  // The bottles' sweep: each part along the step's motion, the body moved up to the first hit.
  struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(self), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return other != self && other->hasContactResponse() &&
             ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
      const btVector3 normal = normalInWorldSpace
                                   ? result.m_hitNormalLocal
                                   : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                         result.m_hitNormalLocal;
      if (normal.dot(motion) >= -0.05f * motion.length())
        return 1;
      return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const btCollisionObject* self;
    btVector3 motion;
  };
  void Sweep(Body& b) {
    btRigidBody& body = *b.body;
    if (!body.isInWorld() || !body.isActive() || b.parts.empty())
      return;
    const btVector3 motion = body.getLinearVelocity() * kStep;
    if (motion.length() <= b.sweepThreshold)
      return;
    const auto& compound = static_cast<const btCompoundShape&>(*b.shape);
    const btTransform& pose = body.getWorldTransform();
    btScalar fraction = 1;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
      const btTransform from = pose * compound.getChildTransform(i);
      btTransform to = from;
      to.setOrigin(from.getOrigin() + motion);
      SweepCallback result(&body, from.getOrigin(), to.getOrigin());
      result.m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
      result.m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
      world.convexSweepTest(static_cast<const btConvexShape*>(compound.getChildShape(i)), from, to,
                            result);
      if (result.hasHit())
        fraction = std::min(fraction, result.m_closestHitFraction);
    }
    if (fraction >= 1)
      return;
    fraction =
        std::min<btScalar>(1, fraction + std::min(0.02f, b.sweepThreshold) / motion.length());
    btTransform advanced = pose;
    advanced.setOrigin(pose.getOrigin() + motion * fraction);
    body.setWorldTransform(advanced);
    body.setInterpolationWorldTransform(advanced);
  }

  // Pairs that began touching in this step get a report with their points; a coin entered by
  // the player's bottle leaves the world.
  void Report() {
    currentPairs.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
      for (int i = 0; i < manifold->getNumContacts(); ++i) {
        const btManifoldPoint& p = manifold->getContactPoint(i);
        if (p.getDistance() > 1e-3f && p.m_appliedImpulse <= 0)
          continue;
        Pair pair{manifold->getBody0(), manifold->getBody1(), p.m_index0, p.m_index1};
        if (pair.b < pair.a) {
          std::swap(pair.a, pair.b);
          std::swap(pair.partA, pair.partB);
        }
        currentPairs.push_back(pair);
      }
    }
    std::sort(currentPairs.begin(), currentPairs.end());
    currentPairs.erase(std::unique(currentPairs.begin(), currentPairs.end()), currentPairs.end());
    struck = false;
    const std::pair<const btCollisionObject*, const btCollisionObject*> strike =
        std::minmax<const btCollisionObject*>(bottles[0]->body.get(), bottles[1]->body.get());
    for (const Pair& pair : currentPairs) {
      if (std::binary_search(touching.begin(), touching.end(), pair))
        continue;
      ++reports;
      struck = struck || (pair.a == strike.first && pair.b == strike.second);
      if (pair.a->getUserIndex() == kTrigger || pair.b->getUserIndex() == kTrigger) {
        const btCollisionObject* coin = pair.a->getUserIndex() == kTrigger ? pair.a : pair.b;
        const btCollisionObject* other = coin == pair.a ? pair.b : pair.a;
        if (other->getUserIndex() == kBody &&
            static_cast<const Body*>(other->getUserPointer())->collects)
          collected.push_back(const_cast<btCollisionObject*>(coin));
        continue;
      }
      points.clear();
      for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (std::min(manifold->getBody0(), manifold->getBody1()) != pair.a ||
            std::max(manifold->getBody0(), manifold->getBody1()) != pair.b)
          continue;
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
          const btManifoldPoint& p = manifold->getContactPoint(i);
          points.push_back({p.getPositionWorldOnB(), p.m_normalWorldOnB});
        }
      }
    }
    touching.swap(currentPairs);
    for (btCollisionObject* coin : collected) {
      if (coin->getBroadphaseHandle())
        world.removeCollisionObject(coin);
    }
    collected.clear();
  }

  void Step() {
    for (auto& b : bodies) {
      if (b->sweeps)
        Sweep(*b);
    }
    world.stepSimulation(kStep, 0, kStep);
    Report();
  }

  struct Piece {
    const engine::RigidBody* from;
    btTransform fromBot;  // pose relative to the bot's body
  };

  btDefaultCollisionConfiguration configuration{PoolSizes()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<Body>> bodies;
  Body* bottles[2] = {};
  std::vector<Piece> pieces;
  std::vector<Pair> currentPairs, touching;
  std::vector<Point> points;
  std::vector<btCollisionObject*> collected;
  long reports = 0;
  bool struck = false;  // the bottles began touching in the last step
};

// --- measuring ---

struct PhaseTotals {
  double seconds[2] = {0, 0};  // engine, bare
  long allocations[2] = {0, 0};
  int allocatingSteps[2] = {0, 0};  // steps with at least one allocation
  int steps = 0;
};

struct RunFigures {
  PhaseTotals duel, shattered;
  PhaseTotals strikes;  // the duel's steps in which the bare bottles began touching
  double shatterStep[2] = {0, 0};
};

template <class World>
double TimedStep(World& world, long& allocations) {
  const long before = g_allocations;
  const auto start = std::chrono::steady_clock::now();
  world.Step();
  const auto end = std::chrono::steady_clock::now();
  allocations += g_allocations - before;
  return std::chrono::duration<double>(end - start).count();
}

RunFigures RunOnce(int run) {
  engine::Random::Seed(1);
  // Each run's duel starts at time zero.
  engine::Context::Current().clock = {};
  EngineDuel engineSide;
  BareDuel bareSide(engineSide);
  // Both settle their first step outside the timing (everything joins the world).
  engineSide.Step();
  bareSide.Step();
  RunFigures figures;
  Drive drives[2];
  for (int i = 0; i < 2; ++i) {
    drives[i].bottle = engineSide.bottles[i]->object().GetComponent<Bottle>();
    if (!drives[i].bottle) {
      std::fprintf(stderr, "physics_bench: a bottle of the duel scene has no controller\n");
      std::exit(1);
    }
  }
  for (int step = 1; step < kTotalSteps; ++step) {
    for (int i = 0; i < 2; ++i) {
      if (i == 1 && step >= kShatterStep)
        continue;  // the bot is in pieces
      Drive& d = drives[i];
      const glm::vec3 down(0, -d.bottle->gravity, 0);
      engineSide.Push(i, down);
      bareSide.Push(i, down);
      d.cooldown += kStep;
      if (d.cooldown >= d.bottle->cooldownTime) {
        const glm::quat turn =
            glm::angleAxis(glm::radians(d.bottle->rotateSpeed * kStep), glm::vec3(0, 0, 1));
        engineSide.Turn(i, turn);
        bareSide.Turn(i, turn);
      }
      if (LaunchesAt(i, step, run)) {
        d.cooldown = 0;
        engineSide.Launch(
            i, LaunchVelocity(*d.bottle, engineSide.Velocity(i), engineSide.Rotation(i)));
        bareSide.Launch(i, LaunchVelocity(*d.bottle, bareSide.Velocity(i), bareSide.Rotation(i)));
      }
    }
    if (step == kShatterStep) {
      engineSide.Shatter();
      bareSide.Shatter();
    }
    PhaseTotals& phase = step < kShatterStep ? figures.duel : figures.shattered;
    long allocations[2] = {0, 0};
    double seconds[2];
    // Alternate which side goes first, so neither always finds the caches warmed by the other.
    if (step % 2) {
      seconds[0] = TimedStep(engineSide, allocations[0]);
      seconds[1] = TimedStep(bareSide, allocations[1]);
    } else {
      seconds[1] = TimedStep(bareSide, allocations[1]);
      seconds[0] = TimedStep(engineSide, allocations[0]);
    }
    if (step == kShatterStep) {
      figures.shatterStep[0] = seconds[0];
      figures.shatterStep[1] = seconds[1];
      continue;  // bodies joining: a step of its own
    }
    for (int s = 0; s < 2; ++s) {
      phase.seconds[s] += seconds[s];
      phase.allocations[s] += allocations[s];
      phase.allocatingSteps[s] += allocations[s] > 0;
    }
    ++phase.steps;
    if (&phase == &figures.duel && bareSide.struck) {
      figures.strikes.seconds[1] += seconds[1];
      ++figures.strikes.steps;
    }
  }
  return figures;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void PrintPhase(const char* name, const std::vector<RunFigures>& runs,
                PhaseTotals RunFigures::*phase, double goal) {
  std::vector<double> engineUs, bareUs, ratios;
  double engineAllocs = 0, bareAllocs = 0, engineTotal = 0, bareTotal = 0;
  double engineAllocating = 0, bareAllocating = 0;
  for (const RunFigures& r : runs) {
    const PhaseTotals& p = r.*phase;
    engineUs.push_back(p.seconds[0] / p.steps * 1e6);
    bareUs.push_back(p.seconds[1] / p.steps * 1e6);
    ratios.push_back(p.seconds[0] / p.seconds[1]);
    engineTotal += p.seconds[0];
    bareTotal += p.seconds[1];
    engineAllocs += static_cast<double>(p.allocations[0]) / p.steps;
    engineAllocating += 100.0 * p.allocatingSteps[0] / p.steps;
    bareAllocating += 100.0 * p.allocatingSteps[1] / p.steps;
    bareAllocs += static_cast<double>(p.allocations[1]) / p.steps;
  }
  const double n = static_cast<double>(runs.size());
  std::printf(
      "%-10s engine %6.1f us  bare %6.1f us (medians)  ratio %.3f (of totals; median of runs "
      "%.3f; goal <= %.2f)\n           allocations per step: engine %.2f, bare %.2f; steps that "
      "allocate: engine %.1f%%, bare %.1f%%\n",
      name, Median(engineUs), Median(bareUs), engineTotal / bareTotal, Median(ratios), goal,
      engineAllocs / n, bareAllocs / n, engineAllocating / n, bareAllocating / n);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 101;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
      return 2;
    }
  }
  btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree);
  engine::Context context;
  engine::ContextScope scope(context);
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  engine::Screen::SetSize(1080, 1920);
  engine::SettingsStore settings;
  engine::Analytics analytics;
  engine::Haptics haptics;
  engine::SettingsStore::SetCurrent(&settings);
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics::SetCurrent(&haptics);
  Mirthwell::RegisterGameTypes();

  std::vector<RunFigures> figures;
  for (int r = 0; r < runs; ++r)
    figures.push_back(RunOnce(r));

  std::printf("duel world of duel.json, %d runs of %d steps (shatter at step %d), interleaved\n",
              runs, kTotalSteps, kShatterStep);
  PrintPhase("duel", figures, &RunFigures::duel, 1.15);
  PrintPhase("shattered", figures, &RunFigures::shattered, 1.2);
  std::vector<double> engineShatter, bareShatter;
  for (const RunFigures& r : figures) {
    engineShatter.push_back(r.shatterStep[0] * 1e6);
    bareShatter.push_back(r.shatterStep[1] * 1e6);
  }
  std::printf("shatter step: engine %.1f us, bare %.1f us\n", Median(engineShatter),
              Median(bareShatter));
  // Bare Bullet's strike steps against its other steps of the duel: what a strike costs Bullet
  // itself, before any game code reacts to it.
  std::vector<double> strikeUs, strikeRatios;
  double strikes = 0;
  for (const RunFigures& r : figures) {
    if (r.strikes.steps == 0)
      continue;
    strikes += r.strikes.steps;
    const double strike = r.strikes.seconds[1] / r.strikes.steps;
    strikeUs.push_back(strike * 1e6);
    const double others =
        (r.duel.seconds[1] - r.strikes.seconds[1]) / (r.duel.steps - r.strikes.steps);
    strikeRatios.push_back(strike / others);
  }
  if (!strikeUs.empty())
    std::printf("bare strike steps (%.1f a run): %.1f us, %.2f times the duel's other steps\n",
                strikes / static_cast<double>(strikeUs.size()), Median(strikeUs),
                Median(strikeRatios));

  engine::Haptics::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::SettingsStore::SetCurrent(nullptr);
  return 0;
}
