#include <gtest/gtest.h>

#include <cmath>

#include "duel/bottle_bar.h"
#include "duel_support.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_builder.h"
#include "engine/ui/rect_transform.h"

namespace {

using duel_test::Duel;

// The highest point of the drawn glass, from the mesh itself rather than its box.
float GlassTop(const engine::SceneObject& glass) {
  const glm::mat4 m = glass.transform().WorldMatrix();
  float top = -1e9f;
  for (const engine::MeshVertex& v : engine::MeshBuilder::Build(engine::MeshKind::Bottle).vertices)
    top = std::max(top, (m * glm::vec4(v.position, 1)).y);
  return top;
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

TEST(BottleBar, SitsJustAboveTheGlassAtAnyTiltAndNeverOverlapsTheOther) {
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
    for (const auto& [rect, glass] :
         {std::pair{p, "Player/Bottle/Model/Glass"}, std::pair{b, "Bot/Bottle/Model/Glass"}}) {
      const float top = GlassTop(*duel.scene().Find(glass));
      // Above its own glass, unless the ceiling holds it down.
      if (top + pBar->gap + rect.w <= ceiling) {
        EXPECT_GE(rect.y, top - 1e-3f) << glass;
      }
      EXPECT_LE(rect.y + rect.w * 0.5f, ceiling + 1e-3f) << glass;
      EXPECT_GE(rect.x, -pBar->halfArenaWidth - 1e-3f) << glass;
      EXPECT_LE(rect.x + rect.z, pBar->halfArenaWidth + 1e-3f) << glass;
    }
  }
}

TEST(BottleBar, ShowsTheHitPointsLeft) {
  Duel duel(duel_test::NoBotShots());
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
