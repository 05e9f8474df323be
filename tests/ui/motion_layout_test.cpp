// UI elements where their transforms put them: a local offset, a turn and a scale on top of the
// rectangle move what is hit (and, through the same numbers, what is drawn).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/rect_transform.h"
#include "game/registration_list.h"

namespace {

class MotionLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mirthwell::RegisterGameTypes();
    engine::Screen::SetSize(1080, 1920);
  }

  // A 300 x 60 button at the screen's centre, with the given object transform fields.
  std::unique_ptr<engine::Scene> Load(const std::string& transform) {
    auto scene = engine::LoadSceneFromText(
        R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
            {"name": "Group", "children": [
              {"name": "B", )" +
            transform + R"("components": [{"type": "RectTransform", "sizeDelta": [300, 60]},
                {"type": "Image"}, {"type": "Button"}]}]}]}]})",
        "motion.json");
    scene->Awake();
    return scene;
  }
};

TEST_F(MotionLayoutTest, AMovedTurnedOrScaledButtonIsHitWhereItShows) {
  struct Case {
    const char* name;
    const char* transform;
    glm::vec4 shown;  // where it shows, bounds in pixels
    glm::vec2 inside, outside;
  };
  const Case cases[] = {
      {"in place", "", {390, 930, 300, 60}, {680, 960}, {540, 1000}},
      {"moved up", R"("position": [0, 200, 0], )", {390, 1130, 300, 60}, {680, 1160}, {540, 960}},
      // A quarter turn about the depth axis stands it upright.
      {"turned",
       R"("position": [0, 200, 0], "rotation": [0, 0, 90], )",
       {510, 1010, 60, 300},
       {540, 1280},
       {660, 1160}},
      {"scaled", R"("scale": [2, 0.5, 1], )", {240, 945, 600, 30}, {820, 960}, {540, 980}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = Load(c.transform);
    const engine::SceneObject& button = *scene->Find("C/Group/B");
    const glm::vec4 shown = button.GetComponent<engine::RectTransform>()->ScreenRect();
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(shown[i], c.shown[i], 1e-3f) << i;
    auto& router = scene->GetSystem<engine::PointerRouter>();
    const engine::Graphic* hit = router.RaycastTop(c.inside);
    EXPECT_TRUE(hit && &hit->gameObject() == &button);
    EXPECT_EQ(router.RaycastTop(c.outside), nullptr);
  }
}

// A turn of the parent carries its children round its own pivot.
TEST_F(MotionLayoutTest, AParentsTurnCarriesItsChildren) {
  const auto scene = Load(R"("position": [200, 0, 0], )");
  scene->Find("C/Group")->transform().SetLocalEulerAngles({0, 0, 90});
  // The group passes the whole screen on: it turns about the screen's centre, so the button's
  // offset of 200 to the right becomes 200 up.
  const glm::vec4 shown =
      scene->Find("C/Group/B")->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_NEAR(shown.x, 510, 1e-3f);
  EXPECT_NEAR(shown.y, 1010, 1e-3f);
  EXPECT_NEAR(shown.z, 60, 1e-3f);
  EXPECT_NEAR(shown.w, 300, 1e-3f);
}

}  // namespace

namespace {

// A panel switched off fades away in the drawing only; one switched off at load never shows.
TEST(CanvasGroupFade, ASwitchedOffPanelFadesAwayOnRealTimeButIsHiddenAtOnce) {
  Mirthwell::RegisterGameTypes();
  auto scene = engine::LoadSceneFromText(
      R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
          {"name": "Shown", "components": [{"type": "CanvasGroup", "fadeOut": 0.5}]},
          {"name": "Hidden", "components": [{"type": "CanvasGroup", "fadeOut": 0.5}]}]}]})",
      "fade.json");
  scene->Awake();
  engine::SceneObject& shown = *scene->Find("C/Shown");
  engine::SceneObject& hidden = *scene->Find("C/Hidden");
  hidden.SetActive(false);  // sorted out while loading
  const auto* group = shown.GetComponent<engine::CanvasGroup>();
  engine::PlayFrame(*scene, 0.1f);
  EXPECT_EQ(group->FadingAlpha(), 0);  // on screen, nothing fading
  shown.SetActive(false);
  EXPECT_FALSE(shown.activeInHierarchy());
  EXPECT_NEAR(group->FadingAlpha(), 1, 1e-6);
  // Game time stopped (a pause) does not hold the fade.
  engine::Time::SetTimeScale(0);
  engine::PlayFrame(*scene, 0.1f);
  const float a = group->FadingAlpha();
  EXPECT_GT(a, 0.3f);
  EXPECT_LT(a, 0.9f);
  for (int i = 0; i < 4; ++i)
    engine::PlayFrame(*scene, 0.1f);
  EXPECT_EQ(group->FadingAlpha(), 0);
  EXPECT_EQ(hidden.GetComponent<engine::CanvasGroup>()->FadingAlpha(), 0);
}

}  // namespace
