// What a frame draws, checked on its draw list without a display: which items, where, in what
// order and in which colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/duel_state.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/render/draw_list_builder.h"
#include "engine/render/font_atlas.h"
#include "engine/render/gl/font_lookup.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/registration_list.h"
#include "render/render_test_support.h"
#include "support/fresh_context_support.h"
#include "support/services_support.h"
#include "support/temp_dir_support.h"

namespace {

using engine::DrawList;

const std::string& Font() {
  static const std::string font = engine::FindFontFile({"Comfortaa", "DejaVu Sans"});
  return font;
}

// A scene run headless on a screen of `size`, and the builder that turns its frames into lists.
class Frames {
 public:
  Frames(const std::string& scene, glm::ivec2 size, const std::vector<std::string>& sets = {},
         const std::string& settingsJson = "")
      : size_(size), builder_(Font()) {
    if (!settingsJson.empty())
      services_.WriteSettings(settingsJson);
    services_.settings();
    Mirthwell::RegisterGameTypes();
    engine::Screen::SetSize(size.x, size.y);
    engine::Random::Seed(3);
    std::vector<engine::FieldOverride> overrides;
    for (const std::string& set : sets)
      overrides.push_back(engine::ParseOverride(set));
    runner_ = std::make_unique<engine::SceneRunner>(scene, overrides);
  }

  void Step(int frames, app::Autoplayer* autoplayer = nullptr) {
    for (int f = 0; f < frames; ++f) {
      if (autoplayer)
        autoplayer->BeforeFrame(runner_->scene());
      runner_->Frame(1.0f / 60.0f);
    }
  }
  // Runs `frames` frames and builds the last one's list.
  const DrawList& Run(int frames, app::Autoplayer* autoplayer = nullptr) {
    Step(frames, autoplayer);
    return Build();
  }
  const DrawList& Build() { return builder_.Build(runner_->scene(), size_, size_); }
  engine::Scene& scene() { return runner_->scene(); }
  engine::DrawListBuilder& builder() { return builder_; }
  template <class T>
  T& Get(const std::string& path) {
    engine::SceneObject* object = scene().Find(path);
    EXPECT_NE(object, nullptr) << path;
    T* c = object ? object->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }

 private:
  // Each a run of its own, as a start of the program is.
  test_support::FreshRun run_;
  test_support::Services services_;
  glm::ivec2 size_;
  engine::DrawListBuilder builder_;
  std::unique_ptr<engine::SceneRunner> runner_;
};

std::string Duel() {
  return render_test::SourcePath("assets/scenes/duel.json");
}
// Two bottles with liquid at 0.6 and 0.3, a world-space bar filled to 0.6, a label and a button
// on a screen canvas, sparks, and a ripple pass that has no strength unless told.
std::string Look() {
  return render_test::SourcePath("tests/render/look_scene.json");
}

// The bounds (x, y, width, height) of a range of quad corners.
glm::vec4 Bounds(const std::vector<glm::vec2>& points) {
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const glm::vec2& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

// The corners of a layer's batched quads drawn in `color`.
std::vector<glm::vec2> QuadCorners(const DrawList::UiLayer& layer, const glm::vec4& color) {
  std::vector<glm::vec2> out;
  for (const DrawList::UiDraw& d : layer.draws) {
    for (std::size_t i = d.first; !d.text && i < d.first + d.count; ++i) {
      if (glm::length(layer.vertices[i].color - color) < 1e-4f)
        out.push_back(glm::vec2(layer.vertices[i].position));
    }
  }
  return out;
}

// Where a label's glyph corners of `color` show: its run placed by its draw's matrix.
std::vector<glm::vec2> GlyphCorners(const DrawList::UiLayer& layer, const glm::vec4& color) {
  std::vector<glm::vec2> out;
  for (const DrawList::UiDraw& d : layer.draws) {
    if (!d.text)
      continue;
    for (const DrawList::UiVertex& v : d.text->vertices) {
      if (glm::length(v.color - color) < 1e-4f)
        out.push_back(glm::vec2(d.model * glm::vec4(v.position, 1)));
    }
  }
  return out;
}

bool Inside(const glm::vec4& inner, const glm::vec4& outer, float margin) {
  return inner.x >= outer.x - margin && inner.y >= outer.y - margin &&
         inner.x + inner.z <= outer.x + outer.z + margin &&
         inner.y + inner.w <= outer.y + outer.w + margin;
}

// The opaque or glass item a static object's mesh is drawn as.
const DrawList::Mesh* MeshOf(const std::vector<DrawList::Mesh>& meshes,
                             const engine::Transform& t) {
  const glm::mat4 world = t.WorldMatrix();
  for (const DrawList::Mesh& m : meshes) {
    bool same = true;
    for (int c = 0; c < 4; ++c)
      same = same && glm::length(m.model[c] - world[c]) < 1e-4f;
    if (same)
      return &m;
  }
  return nullptr;
}

TEST(DrawList, EachSectionIsInItsDrawOrder) {
  Frames frames(Duel(), {540, 960});
  app::Autoplayer autoplayer;
  const DrawList& list = frames.Run(150, &autoplayer);
  ASSERT_GT(list.opaque.size(), 5u);
  ASSERT_EQ(list.glass.size(), 2u) << "both bottles";
  ASSERT_EQ(list.liquids.size(), 2u);
  EXPECT_EQ(list.shadows.size(), 12u) << "a shadow under each bottle";
  EXPECT_TRUE(std::is_sorted(
      list.opaque.begin(), list.opaque.end(),
      [](const DrawList::Mesh& a, const DrawList::Mesh& b) { return a.depth < b.depth; }))
      << "nearest first";
  EXPECT_TRUE(std::is_sorted(
      list.glass.begin(), list.glass.end(),
      [](const DrawList::Mesh& a, const DrawList::Mesh& b) { return a.depth > b.depth; }))
      << "farthest first";
  for (const DrawList::Mesh& m : list.glass)
    EXPECT_EQ(m.shading, 2) << "glass";
  // The bottles' bars float in the world; the level bar and its labels are on the screen.
  EXPECT_FALSE(list.worldUi.draws.empty());
  EXPECT_FALSE(list.screenUi.draws.empty());
  EXPECT_TRUE(list.passes.empty()) << "no ripple before a hit";
  // Every batch lies in its layer's vertices, and every label has glyphs.
  for (const DrawList::UiLayer* layer : {&list.worldUi, &list.screenUi}) {
    for (const DrawList::UiDraw& d : layer->draws) {
      if (d.text) {
        EXPECT_FALSE(d.text->vertices.empty());
        EXPECT_NE(d.text->face, 0u);
      } else {
        EXPECT_GT(d.count, 0u);
        EXPECT_LE(d.first + d.count, layer->vertices.size());
      }
    }
  }
}

// The menu: the level label's glyphs stand in its rectangle, in its colour with its rim, and the
// vibration toggle shows its on-state tile only while vibration is on.
TEST(DrawList, TheMenuShowsTheLevelLabelAndTheToggleInItsState) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "vibration on" : "vibration off");
    // The label in a colour of its own, to tell its glyphs from the other labels'.
    Frames frames(Duel(), {540, 960}, {"Canvas/mainMenu/LevelText:Text.color=[0.9,0.1,0.5,1]"},
                  on ? "" : R"({"haptic": 0})");
    const DrawList& list = frames.Run(3);
    const auto& tile = frames.Get<engine::Image>("Canvas/mainMenu/Vibrations/Checkmark");
    const glm::vec4 tileRect =
        frames.Get<engine::RectTransform>("Canvas/mainMenu/Vibrations/Checkmark").ScreenRect();
    // The sound toggle's tile has the same colour: the one over the toggle's rectangle counts.
    const std::vector<glm::vec2> tiles = QuadCorners(list.screenUi, tile.color);
    int shown = 0;
    for (std::size_t q = 0; q + 6 <= tiles.size(); q += 6) {
      const glm::vec4 drawn = Bounds({tiles.begin() + q, tiles.begin() + q + 6});
      shown += glm::length(drawn - tileRect) < 0.01f ? 1 : 0;
    }
    EXPECT_EQ(shown, on ? 1 : 0);

    const auto& label = frames.Get<engine::Text>("Canvas/mainMenu/LevelText");
    ASSERT_FALSE(label.text.empty()) << "the game manager sets the level label before a frame";
    const glm::vec4 labelRect =
        frames.Get<engine::RectTransform>("Canvas/mainMenu/LevelText").ScreenRect();
    const std::vector<glm::vec2> letters = GlyphCorners(list.screenUi, label.color);
    // Six corners per glyph of "LEVEL 1", space and all, less the space.
    ASSERT_GE(letters.size(), 6 * (label.text.size() - 1));
    const glm::vec4 ink = Bounds(letters);
    EXPECT_TRUE(Inside(ink, labelRect, 1.0f))
        << ink.x << " " << ink.y << " " << ink.z << " " << ink.w << " in " << labelRect.x << " "
        << labelRect.y << " " << labelRect.z << " " << labelRect.w;
    // Centred across, and tall as a line of its font size.
    EXPECT_NEAR(ink.x + ink.z * 0.5f, labelRect.x + labelRect.z * 0.5f, 3.0f);
    EXPECT_GT(ink.w, label.fontSize * 0.3f);
    if (label.outlineColor.a > 0) {
      EXPECT_FALSE(GlyphCorners(list.screenUi, label.outlineColor).empty()) << "the rim";
    }
  }
}

// The glyphs of a label stay laid out from frame to frame until what it shows changes.
TEST(DrawList, ALabelIsLaidOutAgainOnlyWhenItChanges) {
  Frames frames(Look(), {540, 960});
  frames.Run(1);
  // The label comes first in its canvas, before the button's caption.
  auto layoutOf = [&](const DrawList& list) {
    for (const DrawList::UiDraw& d : list.screenUi.draws)
      if (d.text)
        return d.text->layout;
    return uint64_t{0};
  };
  const uint64_t first = layoutOf(frames.Build());
  ASSERT_NE(first, 0u);
  EXPECT_EQ(layoutOf(frames.Build()), first);
  frames.Get<engine::Text>("Canvas/Label").text = "LEVEL 2";
  const uint64_t second = layoutOf(frames.Build());
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
}

// A window narrower than the tallest phone shows the arena's picture in the phone's shape across
// its width, between darker bars above and below; a phone-shaped one has no bars.
TEST(DrawList, ATallWindowShowsThePictureBetweenBarsAboveAndBelow) {
  struct Case {
    glm::ivec2 size;
    bool barred;
  };
  for (const Case& c : {Case{{265, 968}, true}, Case{{200, 960}, true}, Case{{540, 960}, false}}) {
    SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
    Frames frames(Duel(), c.size);
    const DrawList& list = frames.Run(2);
    EXPECT_EQ(list.size, c.size);
    if (c.barred) {
      const int tall = static_cast<int>(std::lround(c.size.x * 21.0 / 9.0));
      EXPECT_EQ(list.picture, glm::ivec4(0, (c.size.y - tall) / 2, c.size.x, tall));
      EXPECT_LT(glm::length(list.clear - list.sky * 0.55f), 1e-5f);
    } else {
      EXPECT_EQ(list.picture, glm::ivec4(0, 0, c.size.x, c.size.y));
      EXPECT_EQ(list.clear, list.sky);
    }
  }
}

TEST(DrawList, AThemeChangeRepaintsTheWalls) {
  auto theme = [](int k) {
    Frames frames(Duel(), {540, 960},
                  {"Theme:ThemeManager.useTestTheme=true",
                   "Theme:ThemeManager.testThemeIndex=" + std::to_string(k)});
    const DrawList& list = frames.Run(3);
    const DrawList::Mesh* wall =
        MeshOf(list.opaque, frames.scene().Find("ArenaLook/LeftWall/Upper")->transform());
    EXPECT_NE(wall, nullptr);
    // The back wall above the horizon is the camera's background.
    return std::pair(list.sky, wall ? glm::vec3(wall->color) : glm::vec3(0.0f));
  };
  const auto [sky, skyWall] = theme(0);
  const auto [peach, peachWall] = theme(2);
  for (const glm::vec3& c : {sky, skyWall})
    EXPECT_GT(c.b, c.r + 0.15f) << c.r << " " << c.g << " " << c.b;
  for (const glm::vec3& c : {peach, peachWall})
    EXPECT_GT(c.r, c.b + 0.1f) << c.r << " " << c.g << " " << c.b;
}

// A world bar shows its filled share, and a bottle's liquid its level, each on its own.
TEST(DrawList, BarAndLiquidShrinkWithTheirValues) {
  struct Look {
    float bar;
    float liquid, other;
  };
  auto look = [](std::vector<std::string> sets) {
    Frames frames(::Look(), {540, 960}, sets);
    const DrawList& list = frames.Run(2);
    const glm::vec4 green(0.3f, 0.9f, 0.4f, 1);
    const std::vector<glm::vec2> fill = QuadCorners(list.worldUi, green);
    EXPECT_EQ(fill.size(), 6u);
    EXPECT_EQ(list.liquids.size(), 2u);
    Look out{Bounds(fill).z, 0, 0};
    for (const DrawList::Liquid& l : list.liquids)
      (l.color.g > 0.5f ? out.liquid : out.other) = l.surfaceY;
    return out;
  };
  const Look full = look({});
  const Look low = look({"Bar/Fill:Image.fillAmount=0.3", "Bottle:LiquidDisplay.level=0.3"});
  EXPECT_NEAR(low.bar / full.bar, 0.5f, 1e-4f);
  EXPECT_LT(low.liquid, full.liquid - 0.1f);
  EXPECT_EQ(low.other, full.other) << "the other bottle's liquid is untouched";
}

// The ripple pass is in the list only while it would move a pixel.
TEST(DrawList, TheRipplePassIsDrawnOnlyWhileItHasStrength) {
  struct Case {
    const char* set;
    bool drawn;
  };
  for (const Case& c : {Case{"Materials/Ripple:Material.shading=Unlit", false},
                        Case{"Main Camera:RippleGenerator.MaxAmount=0", false},
                        Case{"Main Camera:RippleGenerator.MaxAmount=60", true}}) {
    SCOPED_TRACE(c.set);
    Frames frames(Look(), {540, 960}, {c.set});
    const DrawList& list = frames.Run(2);
    ASSERT_EQ(list.passes.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      EXPECT_GT(std::fabs(list.passes[0].amount), 0.0f);
    }
  }
}

// A red bar moved up and turned upright by its transform is placed there, not where its
// rectangle alone would put it.
TEST(DrawList, AMovedAndTurnedElementIsPlacedWhereItsTransformSays) {
  const test_support::TempDir dir;
  const std::string scene = dir / "scene.json";
  std::ofstream(scene) << R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "backgroundColor": [0.2, 0.2, 0.2, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "position": [0, 200, 0], "rotation": [0, 0, 90], "components": [
        {"type": "RectTransform", "sizeDelta": [300, 60]},
        {"type": "Image", "color": [1, 0, 0, 1]}]}]}]})";
  Frames frames(scene, {540, 960});
  const DrawList& list = frames.Run(1);
  const std::vector<glm::vec2> bar = QuadCorners(list.screenUi, {1, 0, 0, 1});
  ASSERT_EQ(bar.size(), 6u);
  // Upright about its moved centre (270, 680): 60 wide, 300 tall.
  const glm::vec4 drawn = Bounds(bar);
  EXPECT_NEAR(drawn.x, 240, 1e-3f);
  EXPECT_NEAR(drawn.y, 530, 1e-3f);
  EXPECT_NEAR(drawn.z, 60, 1e-3f);
  EXPECT_NEAR(drawn.w, 300, 1e-3f);
}

// A minimised window draws nothing.
TEST(DrawList, AWindowWithNoPixelsGivesAnEmptyList) {
  Frames frames(Look(), {540, 960});
  frames.Run(1);
  for (const glm::ivec2 size : {glm::ivec2(0, 960), glm::ivec2(540, 0), glm::ivec2(-1, -1)}) {
    const DrawList& list = frames.builder().Build(frames.scene(), size, size);
    EXPECT_EQ(list.size, glm::ivec2(0));
    EXPECT_TRUE(list.opaque.empty());
    EXPECT_TRUE(list.screenUi.draws.empty());
  }
}

// Font faces during a duel: a face rasterised while building makes that frame slow, so every
// label, from the first frame on, the bottles' moving ones and the finish panel's, must find its
// face made or baking on a worker.
class FontFaces : public testing::TestWithParam<render_test::WindowSize> {};

TEST_P(FontFaces, NoneIsRasterisedWhileBuilding) {
  const render_test::WindowSize window = GetParam();
  Frames frames(Duel(), {window.width, window.height});
  app::Autoplayer autoplayer;
  frames.Run(1, &autoplayer);
  EXPECT_EQ(frames.builder().FontFacesBakedInPlace(), 0) << "in the first frame";
  // To the win or loss, and on while the finish panel shows.
  int after = -1;
  for (int f = 1; f < 120 * 60 && after < 60; ++f) {
    frames.Run(1, &autoplayer);
    if (after >= 0 || app::DuelFinishShown(frames.scene()))
      ++after;
  }
  EXPECT_GE(after, 0) << "the duel did not finish";
  EXPECT_EQ(frames.builder().FontFacesBakedInPlace(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontFaces, testing::ValuesIn(render_test::kWindowSizes));

// A window resized through many sizes keeps a bounded set of faces made (each size has faces of
// its own), and the faces a frame uses are never dropped from under it: each face a label reads
// has its image in this list or an earlier one and was not dropped since.
TEST(FontFaceCache, StaysBoundedThroughManyWindowSizes) {
  Frames frames(Duel(), {540, 960});
  std::size_t most = 0;
  std::vector<uint64_t> live;
  for (int i = 0; i <= 400; ++i) {
    // Phone shapes from 200 to 1280 pixels wide, each size new, ending where it began.
    const int width = 200 + i * 27 / 10;
    const glm::ivec2 size =
        i == 400 ? glm::ivec2(540, 960) : glm::ivec2(width, width * (i % 2 ? 16 : 21) / 9);
    engine::Screen::SetSize(size.x, size.y);
    frames.Step(1);
    const DrawList& list = frames.builder().Build(frames.scene(), size, size);
    for (uint64_t face : list.facesDropped)
      std::erase(live, face);
    for (const DrawList::FaceImage& image : list.faceImages) {
      EXPECT_GT(image.side, 0);
      EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.side * image.side));
      live.push_back(image.face);
    }
    for (const DrawList::UiLayer* layer : {&list.worldUi, &list.screenUi})
      for (const DrawList::UiDraw& d : layer->draws)
        if (d.text) {
          ASSERT_NE(std::find(live.begin(), live.end(), d.text->face), live.end()) << i;
        }
    most = std::max(most, frames.builder().FontFacesMade());
  }
  EXPECT_EQ(live.size(), frames.builder().FontFacesMade());
  EXPECT_LE(most, engine::FontAtlas::kMaxFaces + 8) << "beyond the bound and one frame's faces";
}

}  // namespace
