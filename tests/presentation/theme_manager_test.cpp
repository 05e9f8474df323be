#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "engine/platform/input.h"
#include "engine/render/material.h"
#include "engine/scene/scene_loader.h"
#include "game/registration_list.h"
#include "presentation/presentation_test_support.h"
#include "presentation/theme_manager.h"

namespace {

// Materials A, B, C, D; one manager whose entries the test gives.
std::string ThemeScene(const std::string& entries, const std::string& extra = "") {
  std::string mats;
  for (const char* n : {"A", "B", "C", "D"}) {
    mats += std::string(mats.empty() ? "" : ",") + R"({"name": ")" + n +
            R"(", "components": [{"type": "Material", "color": [0, 0, 0, 1]}]})";
  }
  return R"({"objects": [)" + mats +
         R"(, {"name": "Themes", "components": [{"type": "ThemeManager")" + extra +
         R"(, "themeMaterials": [)" + entries + "]}]}]}";
}

// Writes one themeMaterials entry whose colour i has red base + 0.1 x i, with base 0.1 for wall
// tops, 0.3 for wall bottoms and 0.5 for floors. Theme 2 therefore shows as 0.3, 0.5 and 0.7.
// ThemeOf needs the base of the group the material was painted for.
std::string Entry(const char* top, const char* bottom, const char* floor, int colours) {
  auto list = [colours](float base) {
    std::string s = "[";
    for (int i = 0; i < colours; ++i)
      s += std::string(i ? "," : "") + "[" + std::to_string(base + 0.1f * static_cast<float>(i)) +
           ", 0, 0, 1]";
    return s + "]";
  };
  return std::string(R"({"wallTopMat": "@)") + top + R"(:Material", "wallBottomMat": "@)" + bottom +
         R"(:Material", "floorMat": "@)" + floor + R"(:Material", "wallTopCol": )" + list(0.1f) +
         R"(, "wallBottomCol": )" + list(0.3f) + R"(, "floorCol": )" + list(0.5f) + "}";
}

// The theme number a material shows, from its red channel (base + 0.1 per theme).
int ThemeOf(presentation_test::SceneFixture& f, const char* material, float base) {
  const float red = f.Get<engine::Material>(material).color.r;
  // Rounds to the nearest number because tenths are inexact in float; plain truncation could turn
  // a 2.9999 into theme 2.
  return static_cast<int>(std::lround((red - base) / 0.1f));
}

// The theme drawn does not matter, only that it is one of the four and that all three groups show
// the same one.
TEST(ThemeManager, PaintsEveryGroupWithOneThemeBeforeTheFirstFrame) {
  engine::Random::Seed(3);
  presentation_test::SceneFixture f(ThemeScene(Entry("A", "B", "C", 4)));
  f.Frames(1);
  const int k = ThemeOf(f, "A", 0.1f);
  EXPECT_GE(k, 0);
  EXPECT_LT(k, 4);
  EXPECT_EQ(ThemeOf(f, "B", 0.3f), k);
  EXPECT_EQ(ThemeOf(f, "C", 0.5f), k);
  EXPECT_EQ(f.Get<engine::Material>("D").color.r, 0.0f);  // not in any group
}

// Over 200 draws the set must hold all of 0, 1 and 2, and a 3 would show an upper bound that is
// included by mistake.
TEST(ThemeManager, RandomThemesStayBelowTheNumberOfColours) {
  engine::Random::Seed(11);
  presentation_test::SceneFixture f(ThemeScene(Entry("A", "B", "C", 3)));
  auto& manager = f.Get<ThemeManager>("Themes");
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    manager.ChangeThemeColor();
    seen.insert(ThemeOf(f, "A", 0.1f));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(ThemeManager, OneColourPerArrayAlwaysShowsThemeZero) {
  presentation_test::SceneFixture f(ThemeScene(Entry("A", "B", "C", 1)));
  for (int i = 0; i < 5; ++i) {
    f.Get<ThemeManager>("Themes").ChangeThemeColor();
    EXPECT_EQ(ThemeOf(f, "A", 0.1f), 0);
  }
}

TEST(ThemeManager, ForcedTestThemeWinsEveryTimeButTheDrawStillHappens) {
  engine::Random::Seed(5);
  presentation_test::SceneFixture f(
      ThemeScene(Entry("A", "B", "C", 4), R"(, "useTestTheme": true, "testThemeIndex": 2)"));
  f.Frames(1);
  EXPECT_EQ(ThemeOf(f, "C", 0.5f), 2);
  // An explicit request for theme 0 is overridden by the forced theme as well.
  f.Get<ThemeManager>("Themes").ApplyTheme(0);
  EXPECT_EQ(ThemeOf(f, "A", 0.1f), 2);

  // A re-roll draws one number from the game's generator and discards it.
  engine::Random::Seed(9);
  f.Get<ThemeManager>("Themes").ChangeThemeColor();
  const uint32_t after = engine::Random::Next();
  engine::Random::Seed(9);
  // Repeats the expected draw from the same seed. The next numbers agree when the manager has
  // advanced the generator exactly as far as this one call.
  engine::Random::Range(0, 4);
  EXPECT_EQ(after, engine::Random::Next());
  EXPECT_EQ(ThemeOf(f, "A", 0.1f), 2);
}

// Material A is the wall top of the first entry and the floor of the second. With theme 1 it is
// painted 0.2 and then 0.6, so the final 0.6 shows that entries are applied in list order.
TEST(ThemeManager, LaterEntryWinsOnASharedMaterial) {
  presentation_test::SceneFixture f(
      ThemeScene(Entry("A", "B", "C", 2) + "," + Entry("D", "B", "A", 2),
                 R"(, "useTestTheme": true, "testThemeIndex": 1)"));
  f.Frames(1);
  EXPECT_FLOAT_EQ(f.Get<engine::Material>("A").color.r, 0.6f);  // floor colour of entry 2
  EXPECT_FLOAT_EQ(f.Get<engine::Material>("D").color.r, 0.2f);
}

// With index 2 the first entry paints 0.3, 0.5 and 0.7. The second has no colour 2, so D stays
// black while B and C keep what the first gave them. Indices -1 and 7 fit neither entry and leave
// all four materials black.
TEST(ThemeManager, ThemeOutsideAnArrayStopsThePaintingThere) {
  struct Case {
    const char* name;
    int index;
    float a, b, c, d;  // red of each material afterwards
  };
  // Entry 1 has 3 colours on A, B, C; entry 2 has 1 colour on D, B, C.
  const Case cases[] = {
      {"in range of the first only", 2, 0.3f, 0.5f, 0.7f, 0.0f},
      {"negative", -1, 0, 0, 0, 0},
      {"past every array", 7, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presentation_test::SceneFixture f(
        ThemeScene(Entry("A", "B", "C", 3) + "," + Entry("D", "B", "C", 1),
                   R"(, "useTestTheme": true, "testThemeIndex": )" + std::to_string(c.index)));
    f.Frames(1);
    EXPECT_NEAR(f.Get<engine::Material>("A").color.r, c.a, 1e-6);
    EXPECT_NEAR(f.Get<engine::Material>("B").color.r, c.b, 1e-6);
    EXPECT_NEAR(f.Get<engine::Material>("C").color.r, c.c, 1e-6);
    EXPECT_NEAR(f.Get<engine::Material>("D").color.r, c.d, 1e-6);
  }
}

TEST(ThemeManager, EmptyListPaintsNothingAndDrawsNothing) {
  engine::Random::Seed(21);
  const uint32_t expected = [] {
    engine::Random::Seed(21);
    return engine::Random::Next();
  }();
  // Working out the expected number advanced the generator, so it is seeded again. The number
  // drawn after the frame must still be the first of the sequence.
  engine::Random::Seed(21);
  presentation_test::SceneFixture f(ThemeScene(""));
  f.Frames(1);
  EXPECT_EQ(engine::Random::Next(), expected);
  EXPECT_EQ(f.Get<engine::Material>("A").color.r, 0.0f);
}

TEST(ThemeManager, KeyRRerollsOnlyInTheFrameItWentDown) {
  engine::Random::Seed(1);
  presentation_test::SceneFixture f(ThemeScene(Entry("A", "B", "C", 50)));
  f.Frames(1);
  // A red of -1 lies outside the palette, so it marks whether anything repaints the material.
  f.Get<engine::Material>("A").color.r = -1;
  f.Frames(1);
  EXPECT_EQ(f.Get<engine::Material>("A").color.r, -1.0f);  // no key: untouched
  engine::Input::QueueKey("R");
  f.Frames(1);
  EXPECT_GE(f.Get<engine::Material>("A").color.r, 0.1f);
}

TEST(ThemeManager, AnEntryWithoutAllItsMaterialsIsRefusedAtLoad) {
  Mirthwell::RegisterGameTypes();
  std::string entry = Entry("A", "B", "C", 1);
  // The length is taken from the exact text to cut, including the material name C and the trailing
  // comma, so the entry stays valid JSON with just that field gone.
  entry.replace(entry.find(R"("floorMat")"), std::string(R"("floorMat": "@C:Material", )").size(),
                "");
  try {
    engine::LoadSceneFromText(ThemeScene(entry), "themes.json");
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    // The error must name both the missing field and the object that holds the component.
    EXPECT_NE(std::string(e.what()).find("floorMat must be set"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Themes"), std::string::npos) << e.what();
  }
}

}  // namespace
