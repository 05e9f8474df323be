#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/screen.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/registration_list.h"

namespace {

using engine::RectTransform;

void ExpectRect(const glm::vec4& expected, const glm::vec4& actual, const std::string& what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(expected[i], actual[i], 1e-3f) << what << " component " << i;
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { Mirthwell::RegisterGameTypes(); }

  // The children text goes inside a JSON array as it stands. canvasFields lands right after the
  // canvas type, so it must begin with a comma when it is not empty.
  std::unique_ptr<engine::Scene> Load(const std::string& children,
                                      const std::string& canvasFields = "") {
    return engine::LoadSceneFromText(R"({"objects": [{"name": "C", "components": [
        {"type": "Canvas")" + canvasFields +
                                         R"(}, {"type": "RectTransform"}],
        "children": [)" + children + "]}]}",
                                     "layout.json");
  }
  // The path must exist and carry a RectTransform, as neither is checked. The result belongs to
  // the scene and must not outlive it.
  static const RectTransform& Rect(const engine::Scene& scene, const char* path) {
    return *scene.Find(path)->GetComponent<RectTransform>();
  }
};

TEST_F(LayoutTest, AnchorsPivotAndSizeFollowTheScreen) {
  struct Case {
    const char* rect;
    glm::vec4 at1080x1920;
    glm::vec4 at540x960;
  };
  // The centred case works out as x = (1080 - 200) / 2 = 440 and y = (1920 - 100) / 2 = 910; the
  // corner case as x = 1080 - 10 - 100 = 970 and y = 1920 - 20 - 50 = 1850.
  const Case cases[] = {
      // Stretched over the whole parent.
      {R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
       {0, 0, 1080, 1920},
       {0, 0, 540, 960}},
      // Fixed size at the centre.
      {R"("sizeDelta": [200, 100])", {440, 910, 200, 100}, {170, 430, 200, 100}},
      // Top-right corner, pivot at its own top-right, pushed in by a margin.
      {R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [100, 50],
          "anchoredPosition": [-10, -20])",
       {970, 1850, 100, 50},
       {430, 890, 100, 50}},
      // A bottom strip: stretched in x with margins, fixed height.
      {R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [-40, 120],
          "anchoredPosition": [0, 30])",
       {20, 30, 1040, 120},
       {20, 30, 500, 120}},
  };
  for (const Case& c : cases) {
    auto scene = Load(R"({"name": "E", "components": [{"type": "RectTransform", )" +
                      std::string(c.rect) + "}]}");
    engine::Screen::SetSize(1080, 1920);
    ExpectRect(c.at1080x1920, Rect(*scene, "C/E").ScreenRect(), c.rect);
    // The scene is not loaded again, so the rectangle has to follow a size change by itself.
    engine::Screen::SetSize(540, 960);
    ExpectRect(c.at540x960, Rect(*scene, "C/E").ScreenRect(), c.rect);
  }
}

TEST_F(LayoutTest, ChildrenAnchorInTheirParentAndPlainObjectsMoveTheirChildren) {
  auto scene = Load(R"(
      {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [0.5, 0.5], "sizeDelta": [0, 0]}],
       "children": [{"name": "Half", "components": [{"type": "RectTransform",
         "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]},
      {"name": "Holder", "position": [300, 400, 0],
       "children": [{"name": "Dot", "components": [{"type": "RectTransform",
         "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [20, 20]}]}]})");
  // Panel takes the lower-left 540 x 960, and Half the right half of that: x from 270, 270 wide.
  ExpectRect({270, 0, 270, 960}, Rect(*scene, "C/Panel/Half").ScreenRect(), "nested");
  // A plain holder moved to a screen point carries its children there (the finger marker).
  ExpectRect({290, 390, 20, 20}, Rect(*scene, "C/Holder/Dot").ScreenRect(), "holder");
}

TEST_F(LayoutTest, ReferenceResolutionScalesCanvasUnitsToTheScreen) {
  auto scene = Load(R"({"name": "E", "components": [{"type": "RectTransform",
                         "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                         "sizeDelta": [200, 100]}]})",
                    R"(, "referenceResolution": [1080, 1920])");
  engine::Screen::SetSize(540, 960);
  // The scale is 540 / 1080 = 0.5, so 200 x 100 units show as 100 x 50 pixels, and the top edge at
  // 960 puts y at 910.
  ExpectRect({0, 910, 100, 50}, Rect(*scene, "C/E").ScreenRect(), "half-size screen");
  ExpectRect({0, 1820, 200, 100}, Rect(*scene, "C/E").CanvasRect(), "canvas units");
  // Wider than the reference: the height fits, so the whole layout stays on screen.
  engine::Screen::SetSize(960, 540);
  // The smaller ratio wins: 540 / 1920 = 0.28125 against 960 / 1080, so 200 units become 56.25
  // pixels.
  ExpectRect({0, 540 - 28.125f, 56.25f, 28.125f}, Rect(*scene, "C/E").ScreenRect(), "landscape");
}

TEST_F(LayoutTest, FillCoversItsShareFromTheOrigin) {
  struct Case {
    const char* fields;
    glm::vec4 expected;
  };
  // The image spans (440, 910) to (640, 1010).
  const Case cases[] = {
      {R"("fillAmount": 0.25)", {440, 910, 50, 100}},
      {R"("fillAmount": 0.25, "fillOrigin": 1)", {590, 910, 50, 100}},
      {R"("fillAmount": 0.5, "fillMethod": "Vertical")", {440, 910, 200, 50}},
      {R"("fillAmount": 0.5, "fillMethod": "Vertical", "fillOrigin": 1)", {440, 960, 200, 50}},
      {R"("fillAmount": 3)", {440, 910, 200, 100}},
      {R"("fillAmount": -1)", {440, 910, 0, 100}},
  };
  for (const Case& c : cases) {
    auto scene = Load(R"({"name": "E", "components": [{"type": "RectTransform",
                           "sizeDelta": [200, 100]}, {"type": "Image", )" +
                      std::string(c.fields) + "}]}");
    // A quarter of 200 is 50 pixels; from the far end it starts at 640 - 50 = 590. Amounts outside
    // 0 to 1 are clamped, so 3 fills the whole image and -1 leaves no width.
    ExpectRect(c.expected, scene->Find("C/E")->GetComponent<engine::Image>()->FilledScreenRect(),
               c.fields);
  }
}

TEST_F(LayoutTest, DumpShowsTheScreenRectButTheFileCannotSetIt) {
  auto scene = Load(R"({"name": "E", "components": [{"type": "RectTransform",
                         "sizeDelta": [200, 100]}]})");
  const engine::Json dump = engine::DumpScene(*scene);
  // Without this flag a dump that lacks the element would pass, as the loop would check nothing.
  bool found = false;
  for (const auto& o : dump["objects"]) {
    if (o["path"] == "C/E") {
      EXPECT_EQ(o["components"][0]["fields"]["screenRect"],
                engine::Json::parse("[440,910,200,100]"));
      found = true;
    }
  }
  EXPECT_TRUE(found);
  try {
    Load(R"({"name": "E", "components": [{"type": "RectTransform", "screenRect": [0,0,1,1]}]})");
    FAIL() << "a computed field was accepted";
  } catch (const engine::SceneError& e) {
    // The message has to name both the component and the field, so the author of a scene can find
    // the mistake.
    EXPECT_NE(std::string(e.what()).find("RectTransform.screenRect"), std::string::npos)
        << e.what();
  }
}

}  // namespace
