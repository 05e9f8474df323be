#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "duel/bottle_bar.h"
#include "duel_support.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_builder.h"
#include "engine/ui/rect_transform.h"

namespace {

using duel_test::Duel;

// The drawn glass's world rectangle (x, y, w, h) on the screen's plane, from the mesh itself
// rather than its box.
glm::vec4 GlassRect(const engine::SceneObject& glass) {
  const glm::mat4 m = glass.transform().WorldMatrix();
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const engine::MeshVertex& v :
       engine::MeshBuilder::Build(engine::MeshKind::Bottle).vertices) {
    const glm::vec2 p(m * glm::vec4(v.position, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The world rectangle (x, y, w, h) of a bar's visible group: its canvas is not turned.
glm::vec4 GroupRect(const BottleBar& bar) {
  const glm::vec4 r = bar.group->CanvasRect();
  const glm::vec3 at = bar.transform().position();
  return {r.x + at.x, r.y + at.y, r.z, r.w};
}

bool Overlap(glm::vec4 a, glm::vec4 b) {
  return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

TEST(BottleBar, SitsJustAboveTheGlassAtAnyTiltClearOfTheOtherBottleAndItsBar) {
  struct Case {
    glm::vec3 player, bot;
    float playerTilt, botTilt;
  };
  const Case cases[] = {
      {{-3, 1.2f, 0}, {3, 1.2f, 0}, 0, 0},        // standing apart
      {{-3, 0.5f, 0}, {3, 0.5f, 0}, 90, -90},     // lying down
      {{-2, 6, 0}, {2, 6, 0}, 180, 45},           // upside down, aslant
      {{-0.3f, 1.2f, 0}, {0.3f, 1.2f, 0}, 0, 0},  // side by side, touching
      {{0, 1.2f, 0}, {0, 4, 0}, 0, 30},           // one over the other
      {{-5.2f, 8, 0}, {5.2f, 17.5f, 0}, 20, 0},   // at a wall, and under the ceiling
      // Side by side, one standing and one lying: the lying one's bar would cross the other.
      {{-0.3f, 1.2f, 0}, {1.3f, 0.45f, 0}, 0, 90},
      {{-1.3f, 0.45f, 0}, {0.3f, 1.2f, 0}, -90, 0},
      {{-0.6f, 1.0f, 0}, {0.9f, 0.45f, 0}, 35, 90},  // leaning over the other
      {{-4.95f, 1.2f, 0}, {-2.6f, 1.2f, 0}, 0, 0},   // near each other at a wall
  };
  for (const Case& c : cases) {
    Duel duel(duel_test::StillBottle("Player"));
    SCOPED_TRACE(c.player.x);
    duel.Place(duel.player(), c.player, c.playerTilt);
    duel.Place(duel.bot(), c.bot, c.botTilt);
    duel.Frames(1);
    const auto* pBar = duel.scene().Find("Player/HealthBarCanvas")->GetComponent<BottleBar>();
    const auto* bBar = duel.scene().Find("Bot/HealthBarCanvas")->GetComponent<BottleBar>();
    ASSERT_TRUE(pBar && bBar);
    const glm::vec4 p = GroupRect(*pBar), b = GroupRect(*bBar);
    EXPECT_FALSE(Overlap(p, b)) << p.x << "," << p.y << " / " << b.x << "," << b.y;
    const float ceiling = pBar->ceilingY;
    const glm::vec4 pGlass = GlassRect(*duel.scene().Find("Player/Bottle/Model/Glass"));
    const glm::vec4 bGlass = GlassRect(*duel.scene().Find("Bot/Bottle/Model/Glass"));
    for (const auto& [rect, own, theirs, name] :
         {std::tuple{p, pGlass, bGlass, "player"}, std::tuple{b, bGlass, pGlass, "bot"}}) {
      const float top = own.y + own.w;
      // Above its own glass and off the other's, unless the ceiling holds it down.
      if (std::max(top, theirs.y + theirs.w) + pBar->gap + rect.w <= ceiling) {
        EXPECT_GE(rect.y, top - 1e-3f) << name;
        EXPECT_FALSE(Overlap(rect, theirs)) << name << " bar over the other glass";
      }
      EXPECT_LE(rect.y + rect.w * 0.5f, ceiling + 1e-3f) << name;
      EXPECT_GE(rect.x, -pBar->halfArenaWidth - 1e-3f) << name;
      EXPECT_LE(rect.x + rect.z, pBar->halfArenaWidth + 1e-3f) << name;
    }
  }
}

TEST(BottleBar, ShowsTheHitPointsLeft) {
  std::vector<std::string> o = duel_test::NoBotShots();
  o.push_back("Bot/Bottle:BotController.maxHitPoints=30");
  Duel duel(o);
  duel.Frames(1);
  auto* text =
      duel.scene().Find("Bot/HealthBarCanvas/Group/HitPoints")->GetComponent<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "30");
  duel.Start();
  duel.bot().ApplyDamage(7);
  duel.Frames(1);
  EXPECT_EQ(text->text, "23");
}

}  // namespace
