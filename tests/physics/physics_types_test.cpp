#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"

using namespace engine;

namespace {

const char* kScene = R"({"objects": [
  {"name": "floor", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [20, 1, 20], "friction": 0.4}]},
  {"name": "bottle", "position": [0, 2, 0],
   "components": [{"type": "RigidBody", "mass": 2, "drag": 0.1, "angularDrag": 0.2,
                   "useGravity": true, "isKinematic": false,
                   "constraints": ["FreezePositionZ", "FreezeRotation"],
                   "collisionDetectionMode": "Continuous", "velocity": [1, 0, 0]}],
   "children": [
     {"name": "head", "position": [0, 0.8, 0],
      "components": [{"type": "SphereCollider", "radius": 0.25, "center": [0, 0.1, 0],
                      "isTrigger": false, "bounciness": 0.2}]},
     {"name": "body",
      "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 1.2,
                      "direction": 1}]}]}
]})";

// The 9 is the length of the text `"mass": 2`, so key and value are replaced together and the
// commas around them keep the JSON well formed.
std::string WithBottleField(const std::string& field) {
  std::string text = kScene;
  text.replace(text.find("\"mass\": 2"), 9, field);
  return text;
}

}  // namespace

TEST(PhysicsTypes, SceneFileSetsEveryFieldAndTheBodyStandsOnItsCapsule) {
  RegisterEngineTypes();
  auto scene = LoadSceneFromText(kScene, "test.json");
  auto* rb = scene->Find("bottle")->GetComponent<RigidBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass, 2);
  EXPECT_FLOAT_EQ(rb->drag, 0.1f);
  EXPECT_FLOAT_EQ(rb->angularDrag, 0.2f);
  EXPECT_EQ(rb->constraints,
            RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
  EXPECT_EQ(rb->velocity(), glm::vec3(1, 0, 0));
  auto* head = scene->Find("bottle/head")->GetComponent<SphereCollider>();
  EXPECT_EQ(head->center, glm::vec3(0, 0.1f, 0));
  EXPECT_FLOAT_EQ(head->bounciness, 0.2f);
  auto* body = scene->Find("bottle/body")->GetComponent<CapsuleCollider>();
  EXPECT_FLOAT_EQ(body->height, 1.2f);

  scene->Awake();
  for (int i = 0; i < 150; ++i)
    engine::PlayFrame(*scene, Time::FixedDeltaTime());
  glm::vec3 p = scene->Find("bottle")->transform().position();
  EXPECT_NEAR(p.y, 0.6f, 0.05f) << "the capsule's lower cap on the floor";
  EXPECT_EQ(p.z, 0);
  EXPECT_EQ(head->attachedRigidbody(), rb);
}

TEST(PhysicsTypes, BadValuesAreRefusedWithTheFieldNamed) {
  RegisterEngineTypes();
  for (const char* field : {R"("constraints": ["FreezeSideways"])",
                            R"("collisionDetectionMode": "Sometimes")", R"("mass": "heavy")"}) {
    SCOPED_TRACE(field);
    // Takes the key between the first two quotes: in `"mass": "heavy"` the second quote is at
    // index 5, so 4 characters from index 1 give `mass`.
    std::string name = std::string(field).substr(1, std::string(field).find('"', 1) - 1);
    try {
      LoadSceneFromText(WithBottleField(field), "test.json");
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}
