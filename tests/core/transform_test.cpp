#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/scene/scene_runner.h"

namespace {

using engine::EulerToQuat;
using engine::QuatToEuler;

void ExpectVecNear(const glm::vec3& a, const glm::vec3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

float AngleDiff(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

TEST(EulerTest, RoundTripsIntoZeroTo360) {
  const glm::vec3 cases[] = {{0, 0, 0},   {10, 20, 30},   {-10, -20, -30}, {80, 170, 350},
                             {45, 0, 90}, {0, 0, 359.5f}, {370, 0, 0},     {30, 200, -100}};
  for (const glm::vec3& e : cases) {
    glm::vec3 back = QuatToEuler(EulerToQuat(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Same rotation, whatever angles represent it.
    glm::quat a = EulerToQuat(e), b = EulerToQuat(back);
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    if (std::fabs(e.x) < 90) {
      EXPECT_LT(AngleDiff(back.x, e.x), 1e-3f);
      EXPECT_LT(AngleDiff(back.y, e.y), 1e-3f);
      EXPECT_LT(AngleDiff(back.z, e.z), 1e-3f);
    }
  }
}

TEST(EulerTest, AppliesRollThenPitchThenYaw) {
  // Roll 90 about z turns up into -x; pitch 90 about x then leaves -x alone; yaw 90 about y
  // turns -x into +z.
  glm::vec3 up = EulerToQuat({90, 90, 90}) * glm::vec3(0, 1, 0);
  ExpectVecNear(up, {0, 0, 1});
  // A bottle turned about z only keeps its up in the x-y plane.
  glm::vec3 tilted = EulerToQuat({0, 0, 30}) * glm::vec3(0, 1, 0);
  ExpectVecNear(tilted, {-0.5f, 0.8660254f, 0});
}

TEST(TransformTest, ReparentingKeepsOrResetsTheWorldPose) {
  engine::Scene scene;
  engine::SceneObject& parent = scene.CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 0, 90});
  parent.transform().SetLocalScale({2, 2, 2});
  engine::SceneObject& child = scene.CreateObject("child");
  child.transform().SetPosition({1, 2, 3});
  child.transform().SetEulerAngles({0, 0, 10});

  child.transform().SetParent(&parent.transform(), true);
  ExpectVecNear(child.transform().position(), {1, 2, 3});
  ExpectVecNear(child.transform().eulerAngles(), {0, 0, 10});
  ExpectVecNear(child.transform().lossyScale(), {1, 1, 1});
  ASSERT_EQ(parent.transform().childCount(), 1u);

  child.transform().SetParent(nullptr, true);
  ExpectVecNear(child.transform().position(), {1, 2, 3});
  ExpectVecNear(child.transform().localScale(), {1, 1, 1});

  // Without keeping the world pose, the local values are taken as they stand.
  child.transform().SetLocalPosition({1, 0, 0});
  child.transform().SetParent(&parent.transform(), false);
  ExpectVecNear(child.transform().localPosition(), {1, 0, 0});
  ExpectVecNear(child.transform().position(), {10, 2, 0});  // scaled 2, turned 90 about z
  // Its own 10 degrees on top of the parent's 90.
  ExpectVecNear(child.transform().up(),
                {-std::sin(glm::radians(100.0f)), std::cos(glm::radians(100.0f)), 0});
}

TEST(TransformTest, ChildrenKeepTheirOrderAndFindByPath) {
  engine::Scene scene;
  engine::SceneObject& root = scene.CreateObject("root");
  for (const char* n : {"c", "a", "b"})
    scene.CreateObject(n, &root.transform());
  ASSERT_EQ(root.transform().childCount(), 3u);
  EXPECT_EQ(root.transform().GetChild(0).object().name(), "c");
  EXPECT_EQ(root.transform().GetChild(2).object().name(), "b");
  engine::SceneObject* a = scene.Find("root/a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Path(), "root/a");
  EXPECT_EQ(scene.Find("root/x"), nullptr);
  EXPECT_EQ(scene.Find("a"), nullptr);
}

// A root moved under another object leaves the roots, so path lookups, walks and its removal
// see it once; an object set free joins them.
TEST(TransformTest, ReparentingMovesAnObjectInAndOutOfTheRoots) {
  engine::Scene scene;
  engine::SceneObject& a = scene.CreateObject("a");
  engine::SceneObject& b = scene.CreateObject("b");
  engine::SceneObject& c = scene.CreateObject("c", &a.transform());
  b.transform().SetParent(&a.transform());
  c.transform().SetParent(nullptr);
  EXPECT_EQ(scene.roots(), (std::vector<engine::SceneObject*>{&a, &c}));
  EXPECT_EQ(scene.Find("a/b"), &b);
  EXPECT_EQ(scene.Find("b"), nullptr);
  EXPECT_EQ(scene.Find("c"), &c);
  int visits = 0;
  scene.ForEachObject([&](engine::SceneObject&) { ++visits; });
  EXPECT_EQ(visits, 3);
  // Its parent's removal takes it along, and no list keeps it.
  scene.Destroy(a);
  engine::PlayFrame(scene, 0.02f);
  EXPECT_EQ(scene.roots(), (std::vector<engine::SceneObject*>{&c}));
  EXPECT_EQ(scene.Find("b"), nullptr);
}

TEST(TransformTest, VersionRisesOnAnyChangeUpTheChain) {
  engine::Scene scene;
  engine::SceneObject& parent = scene.CreateObject("p");
  engine::SceneObject& child = scene.CreateObject("c", &parent.transform());
  uint64_t v = child.transform().version();
  parent.transform().SetPosition({1, 0, 0});
  EXPECT_GT(child.transform().version(), v);
  v = child.transform().version();
  child.transform().SetParent(nullptr);
  EXPECT_GT(child.transform().version(), v);
}

}  // namespace
