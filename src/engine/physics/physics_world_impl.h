#pragma once

// The world's inner state, shared by the files of the world: the world itself, collider
// placement, body sync, the sweep and contact tracking. Nothing outside engine/physics includes it.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/contact.h"
#include "engine/physics/finite_guard.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

// What a Bullet collision object stands for (its user index); the user pointer is the state.
enum ObjectKind { kBodyObject = 1, kColliderObject = 2 };

struct ColliderState;

struct BodyState {
  RigidBody* component = nullptr;
  int depth = 0;  // in the hierarchy: parents are written back before their children
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> partShapes;
  std::vector<ColliderState*> parts;  // by compound child index
  std::unique_ptr<btRigidBody> body;
  float sweepThreshold = 0;
  bool shapeDirty = true;
  bool inBullet = false;
  uint64_t poseVersion = 0;  // transform version after the world last wrote or read it
  glm::vec3 lockPosition{0.0f};
  glm::quat lockRotation{1, 0, 0, 0};
  btVector3 startVelocity{0, 0, 0};
  // How deep it was in anything solid after step overlapStep of the world.
  float overlap = 0;
  uint64_t overlapStep = ~0ull;
  // Settings as last given to Bullet.
  bool applied = false;
  float mass = 0;
  bool kinematic = false;
  bool gravityOn = false;
  glm::vec3 gravity{0.0f};
  float drag = -1, angularDrag = -1, dt = -1;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  FiniteGuard guard;
};

struct ColliderState {
  enum class Kind { Unplaced, Part, Static, Trigger };
  Collider* component = nullptr;
  Kind kind = Kind::Unplaced;
  BodyState* body = nullptr;  // for parts, and for triggers that move with a body
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
  uint64_t poseVersion = 0;
  glm::vec3 scale{1.0f};
};

// The collider a Bullet object (and, for a compound, its child) stands for; null for none.
Collider* ColliderOf(const btCollisionObject* object, int childIndex);
// Bullet's callback for each new contact point: combines the pair's materials.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                      const btCollisionObjectWrapper* b, int, int indexB);
glm::vec3 ColliderWorldCenter(const Collider& c);
btTransform ColliderWorldPose(const Collider& c);

struct PairKey {
  uint64_t a, b;
  friend bool operator<(const PairKey& x, const PairKey& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  }
  friend bool operator==(const PairKey& x, const PairKey& y) { return x.a == y.a && x.b == y.b; }
};

// A pair of colliders touching in this step; its points are in PhysicsWorld::Impl::points.
struct Touch {
  PairKey key;
  Collider* a;
  Collider* b;
  const BodyState* bodyA;
  const BodyState* bodyB;
  std::size_t slot;  // in the pair index
};

// A touching point, as seen by its touch's a.
struct TouchPoint {
  std::size_t touch;
  ContactPoint point;
};

struct Report {
  Handle<Collider> self, other;
  bool trigger;
  Contact contact;  // for contacts
};

struct PhysicsWorld::Impl {
  Impl() {
    // Bullet's hook is one for the process: set once, by the first world of any run, and the
    // same for all of them after.
    static const bool hooked = (gContactAddedCallback = CombineMaterials, true);
    (void)hooked;
  }
  ~Impl() {
    for (auto& c : colliders) {
      if (c->object)
        world.removeCollisionObject(c->object.get());
    }
    for (auto& b : bodies) {
      if (b->inBullet)
        world.removeRigidBody(b->body.get());
    }
  }

  BodyState* FindBody(const Collider& c) const;
  void Unplace(ColliderState& cs);
  void Place(ColliderState& cs, BodyState* body);
  void Reconcile();
  void RebuildShape(BodyState& bs);
  void ApplySettings(BodyState& bs, const glm::vec3& gravity, float dt);
  void PushState(BodyState& bs);
  // Moves a body that the physics may not turn out of what it overlaps; false if it overlapped
  // nothing.
  bool SettleOverlaps(BodyState& bs);
  void Sweep(BodyState& bs, float dt);
  void SyncObject(ColliderState& cs);
  void WriteBack(BodyState& bs);
  // The contact and trigger reports of the step just taken: which pairs touch, which of them
  // began to, and how long the others have been apart.
  void GatherReports();
  void CollectTouches();
  void AddTouchingPoint(const btPersistentManifold& manifold, const btManifoldPoint& point);
  void QueueReportsOfNewTouches();
  void FillContactSeenByA(std::size_t touch, Contact& c) const;
  static void FillMirrored(const Contact& seen, Contact& c);
  void AgeTouching();
  void Dispatch();

  // Bullet's default pools hold thousands of pairs and take most of a scene load to set up, and
  // every page of a pool is touched when it is made. 64 hold the pairs of a shattered duel (the
  // physics bench counts no more allocations than with larger pools); a full pool falls back
  // to the heap anyway.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
  }
  btDefaultCollisionConfiguration configuration{PoolSizes()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<ColliderState>> colliders;
  uint64_t steps = 0;  // taken so far
  bool placementDirty = false;
  bool orderDirty = false;
  // From the start of a step to its reports the world walks its bodies and colliders; nothing
  // may add or remove one then (the report handlers that run after it may).
  bool stepping = false;
  struct Touching {
    PairKey key;
    int missed;  // steps in a row without a touching point
    friend bool operator<(const Touching& x, const Touching& y) { return x.key < y.key; }
  };
  bool WasTouching(const PairKey& key) const {
    return std::binary_search(touching.begin(), touching.end(), Touching{key, 0});
  }
  std::vector<Touching> touching;  // sorted by key; pairs touching after the last step
  std::vector<Touching> nextTouching, mergedTouching;  // scratch of each step
  // The pairs touching in this step, in the order Bullet first showed them, and their points.
  std::vector<Touch> current;
  std::vector<TouchPoint> points;
  // Open addressing from a pair's key to its place in `current` (+1; 0 is a free slot), so a
  // point finds its pair in one probe or so however many pairs touch.
  std::vector<uint32_t> pairIndex;
  std::size_t FindOrAddTouch(const PairKey& key, Collider* a, Collider* b, const BodyState* bodyA,
                             const BodyState* bodyB);
  // The step's reports are the first reportCount; the ones past it are kept for their buffers,
  // so a step that reports reuses what an earlier one allocated.
  std::vector<Report> reports;
  std::size_t reportCount = 0;
  Report& NextReport(Collider* self, Collider* other, bool trigger);
  std::vector<Handle<Component>> receivers;
  // Scratch of SettleOverlaps: the deepest point in each thing the body is in.
  struct Overlap {
    const btCollisionObject* other;
    btVector3 out;
    float depth;
    bool otherMoves;
  };
  std::vector<Overlap> overlaps;
};

}  // namespace engine
