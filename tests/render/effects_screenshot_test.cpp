#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render_test_support.h"

namespace {

using render_test::Image;

using Size = render_test::WindowSize;

glm::vec3 Vec(const nlohmann::json& v) {
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The main camera of a dump (it looks along +z, upright), and a world point's pixel under it.
struct View {
  glm::vec3 eye{0.0f};
  float tanHalf = 0;
  glm::vec2 screen{0.0f};

  View(const nlohmann::json& dump, glm::vec2 size) : screen(size) {
    for (const auto& o : dump.at("objects")) {
      if (o.at("path") != "CameraRig/CameraShake/Main Camera")
        continue;
      eye = Vec(o.at("position"));
      tanHalf = std::tan(
          glm::radians(render_test::Fields(dump, "CameraRig/CameraShake/Main Camera", "Camera")
                           .at("fieldOfView")
                           .get<float>() /
                       2));
    }
  }
  glm::vec2 Pixel(glm::vec3 p) const {
    const float depth = p.z - eye.z;
    const float aspect = screen.x / screen.y;
    const glm::vec2 ndc((p.x - eye.x) / (depth * tanHalf * aspect),
                        (p.y - eye.y) / (depth * tanHalf));
    return (ndc * 0.5f + 0.5f) * screen;
  }
  float PixelsPerUnit(float z) const { return screen.y / (2 * (z - eye.z) * tanHalf); }
};

// Pixels that differ between two shots of the same moment, which differ only in one effect.
std::vector<glm::ivec2> Changed(const Image& a, const Image& b, float by = 0.06f) {
  std::vector<glm::ivec2> out;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (glm::length(a.At(x, y) - b.At(x, y)) > by)
        out.push_back({x, y});
  return out;
}

// Short duels keep the window runs quick: each renders every frame up to the one it shows.
const std::vector<std::string> kShortDuel = {"--set",
                                             "Player/Bottle:PlayerController.maxHitPoints=9",
                                             "--set", "Bot/Bottle:BotController.maxHitPoints=9"};

std::vector<std::string> At(int seed, long frame, std::vector<std::string> sets) {
  std::vector<std::string> args = {"--autoplay", "--seed", std::to_string(seed), "--frames",
                                   std::to_string(frame)};
  args.insert(args.end(), kShortDuel.begin(), kShortDuel.end());
  for (const std::string& s : sets)
    args.insert(args.end(), {"--set", s});
  return args;
}

struct Moment {
  int seed = 0;
  long frame = 0;
  glm::vec3 pos{0.0f}, up{0, 1, 0};  // the striking or the breaking bottle
  glm::vec3 other{0.0f};             // the struck one
};

// The first frame of a seeded autoplayed duel (at `screen`) in which the player's head strikes
// the bot without ending the duel (its hit spark and ripple go off there), or in which a bottle
// breaks.
Moment FindHit(int seed, const std::string& screen) {
  const auto run = render_test::Headless(At(seed, 1500, {}), screen);
  float playerHp = 0, botHp = 0;
  for (const nlohmann::json& r : run.trace) {
    if (r.at("finished").get<bool>())
      break;
    const float p = r.at("player").at("hp").get<float>();
    const float b = r.at("bot").at("hp").get<float>();
    bool head = false;
    for (const auto& s : r.at("sounds"))
      head = head || s.at("name") == "head_hit";
    // A head exchange costs the struck bottle five times what it costs the striker.
    if (head && botHp > 0 && botHp - b >= 2 && botHp - b > playerHp - p)
      return {seed, r.at("frame").get<long>(), Vec(r.at("player").at("pos")),
              Vec(r.at("player").at("up")), Vec(r.at("bot").at("pos"))};
    playerHp = p;
    botHp = b;
  }
  return {};
}

// The first break of a seeded duel played with `sets` on top of the short duel's.
Moment FindBreakWith(int seed, const std::string& screen, const std::vector<std::string>& sets) {
  const auto run = render_test::Headless(At(seed, 3000, sets), screen);
  for (const nlohmann::json& r : run.trace) {
    for (const auto& s : r.at("sounds")) {
      if (s.at("name") != "shatter")
        continue;
      // The bottle that broke is the one left with no points; a frame is one physics step, so
      // its body's pose in the record is where it broke.
      const char* who = r.at("player").at("hp").get<float>() <= 0 ? "player" : "bot";
      return {seed, r.at("frame").get<long>(), Vec(r.at(who).at("pos")), Vec(r.at(who).at("up"))};
    }
  }
  return {};
}

Moment FindBreak(int seed, const std::string& screen) {
  return FindBreakWith(seed, screen, {});
}

// The moment in the first of a few seeded duels that has one (frame 0 when none has).
Moment First(Moment (*find)(int, const std::string&), const std::string& screen) {
  for (int seed = 1; seed <= 8; ++seed)
    if (const Moment m = find(seed, screen); m.frame > 0)
      return m;
  return {};
}

const char* kNoRipple = "CameraRig/CameraShake/Main Camera:RippleGenerator.MaxAmount=0";
const char* kNoSparks[] = {"#HitSpark:ParticleSystem.burstCount=0",
                           "#HitSpark/Glow:ParticleSystem.burstCount=0"};
const char* kNoFlash[] = {"Player/Bottle/Model:DamageFlash.strength=0",
                          "Bot/Bottle/Model:DamageFlash.strength=0"};

// One window size per case, so the sizes run side by side.
class EffectsAtSize : public ::testing::TestWithParam<Size> {};

TEST_P(EffectsAtSize, AHeadHitShowsASparkBurstAtTheHitAndFlashesTheHurtBottle) {
  const Size& s = GetParam();
  const Moment hit = First(FindHit, s.window);
  ASSERT_GT(hit.frame, 0) << "no autoplayed head hit";
  SCOPED_TRACE("seed " + std::to_string(hit.seed) + " frame " + std::to_string(hit.frame));
  const long frame = hit.frame + 2;
  const View view(render_test::Dump(At(hit.seed, frame, {}), "", s.window),
                  glm::vec2(s.width, s.height));
  const glm::vec2 at = view.Pixel(hit.pos);
  const float unit = view.PixelsPerUnit(hit.pos.z);

  const std::vector<std::string> quiet = {kNoRipple, kNoSparks[0], kNoSparks[1], kNoFlash[0],
                                          kNoFlash[1]};
  const Image base = render_test::Screenshot(At(hit.seed, frame, quiet), "", s.window);
  const Image sparks = render_test::Screenshot(
      At(hit.seed, frame, {kNoRipple, kNoFlash[0], kNoFlash[1]}), "", s.window);
  // The burst covers a patch about a bottle across round the striking bottle, and nothing
  // beyond its reach.
  int near = 0, far = 0;
  for (const glm::ivec2 p : Changed(base, sparks))
    (glm::distance(glm::vec2(p), at) < 3.0f * unit ? near : far) += 1;
  EXPECT_GT(near, static_cast<int>(0.6f * unit * unit)) << "at " << at.x << "," << at.y;
  EXPECT_LT(far, near / 20);

  if (s.width != 540)
    return;
  // The struck bottle flashes white for a few frames: brighter than the same frame unflashed.
  const Image flashed = render_test::Screenshot(
      At(hit.seed, frame, {kNoRipple, kNoSparks[0], kNoSparks[1]}), "", s.window);
  const glm::vec2 b = view.Pixel(hit.other);
  const glm::vec4 box(b.x - 0.3f * unit, b.y - 0.8f * unit, 0.6f * unit, 1.6f * unit);
  auto brightness = [&](const Image& img) {
    float sum = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.w); ++y)
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.z); ++x)
        sum += glm::dot(img.At(x, y), glm::vec3(1.0f / 3));
    return sum / (box.z * box.w);
  };
  EXPECT_GT(brightness(flashed), brightness(base) + 0.05f);
}

TEST(EffectsLook, TheRippleBendsThePictureRoundTheHitAndLeavesFarWallsStraight) {
  const Moment hit = First(FindHit, "540x960");
  ASSERT_GT(hit.frame, 0);
  const long frame = hit.frame + 1;
  const View view(render_test::Dump(At(hit.seed, frame, {}), "", "540x960"), glm::vec2(540, 960));
  const glm::vec2 at = view.Pixel(hit.pos);
  const std::vector<std::string> still = {kNoSparks[0], kNoSparks[1], kNoFlash[0], kNoFlash[1]};
  std::vector<std::string> flat = still;
  flat.push_back(kNoRipple);
  const Image straight = render_test::Screenshot(At(hit.seed, frame, flat));
  const Image rippled = render_test::Screenshot(At(hit.seed, frame, still));
  int near = 0, far = 0;
  for (const glm::ivec2 p : Changed(straight, rippled, 0.02f))
    (glm::distance(glm::vec2(p), at) < 200.0f ? near : far) += 1;
  EXPECT_GT(near, 300) << "at " << at.x << "," << at.y;
  EXPECT_EQ(far, 0);
}

// Inside the outline of a bottle standing at `pos` along `up` (2.4 tall, 0.8 across and deep),
// give or take `margin` pixels: its front, middle or back section, each seen in perspective.
bool InOutline(const View& view, const Moment& m, glm::vec2 p, float margin) {
  const glm::vec2 up = glm::normalize(glm::vec2(m.up));
  const glm::vec2 side(up.y, -up.x);
  for (float z : {-0.4f, 0.0f, 0.4f}) {
    const glm::vec3 at = m.pos + glm::vec3(0, 0, z);
    const float unit = view.PixelsPerUnit(at.z);
    const glm::vec2 d = p - view.Pixel(at);
    if (std::fabs(glm::dot(d, up)) <= 1.2f * unit + margin &&
        std::fabs(glm::dot(d, side)) <= 0.4f * unit + margin)
      return true;
  }
  return false;
}

TEST_P(EffectsAtSize, TheShatterStartsWithItsPiecesInsideTheBottleAndThrowsThemOut) {
  const Size& s = GetParam();
  const Moment broke = First(FindBreak, s.window);
  ASSERT_GT(broke.frame, 0) << "no autoplayed duel ended";
  SCOPED_TRACE("seed " + std::to_string(broke.seed) + " frame " + std::to_string(broke.frame));
  const View view(render_test::Dump(At(broke.seed, broke.frame, {}), "", s.window),
                  glm::vec2(s.width, s.height));
  // Two shots that differ only in the pieces' tint: what differs is the pieces.
  const char* red = "Materials/Shard:Material.color=[1,0,0,0.9]";
  const char* blue = "Materials/Shard:Material.color=[0,0,1,0.9]";
  auto pieces = [&](long frame) {
    return Changed(render_test::Screenshot(At(broke.seed, frame, {kNoRipple, red}), "", s.window),
                   render_test::Screenshot(At(broke.seed, frame, {kNoRipple, blue}), "", s.window),
                   0.2f);
  };
  const std::vector<glm::ivec2> first = pieces(broke.frame);
  const float unit = view.PixelsPerUnit(broke.pos.z);
  ASSERT_GT(first.size(), static_cast<std::size_t>(0.3f * unit * unit)) << "no pieces drawn";
  int outside = 0;
  for (const glm::ivec2 p : first)
    outside += InOutline(view, broke, glm::vec2(p), 2.0f) ? 0 : 1;
  EXPECT_EQ(outside, 0) << "of " << first.size();

  if (s.width != 540)
    return;
  // A third of a second later most of the glass has left the bottle's place.
  const std::vector<glm::ivec2> later = pieces(broke.frame + 20);
  ASSERT_FALSE(later.empty());
  int gone = 0;
  for (const glm::ivec2 p : later)
    gone += InOutline(view, broke, glm::vec2(p), 2.0f) ? 0 : 1;
  EXPECT_GT(gone, static_cast<int>(later.size()) / 3);
}

// Broken glass reads on every theme of the arena, over the light floor and back wall and against
// the dark side walls alike: most of what the pieces cover stands apart in brightness from the wall
// around them, and they are big enough to see.
TEST(EffectsLook, ShatteredGlassStandsOutFromTheWallOnEveryTheme) {
  struct Duel {
    const char* where;
    std::vector<std::string> sets;
  };
  // Seed 1's duel breaks with the glass flying at a side wall; against a bot that hits harder,
  // it breaks sooner with the glass flying over the floor and back wall.
  const Duel duels[] = {{"side wall", {}},
                        {"floor and back wall", {"Bot/Bottle:BotController.maxDamageSpeed=26"}}};
  auto luma = [](glm::vec3 c) { return glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f)); };
  for (const Duel& duel : duels) {
    SCOPED_TRACE(duel.where);
    const Moment broke = FindBreakWith(1, "540x960", duel.sets);
    ASSERT_GT(broke.frame, 0) << "no autoplayed duel ended";
    const long frame = broke.frame + 20;  // the flash is over, the pieces fly over the wall
    SCOPED_TRACE("frame " + std::to_string(frame));
    const View view(render_test::Dump(At(1, frame, duel.sets), ""), glm::vec2(540, 960));
    const float unit = view.PixelsPerUnit(broke.pos.z);
    auto themed = [&](int theme, const char* tint) {
      std::vector<std::string> look = duel.sets;
      look.insert(look.end(), {kNoRipple, "Theme:ThemeManager.useTestTheme=true",
                               "Theme:ThemeManager.testThemeIndex=" + std::to_string(theme)});
      if (tint)
        look.push_back(tint);
      return render_test::Screenshot(At(1, frame, look));
    };
    // Where the pieces are: what a tint of theirs changes. The theme changes colours only.
    Image shot = themed(0, nullptr);
    const std::vector<glm::ivec2> pieces =
        Changed(shot, themed(0, "Materials/Shard:Material.color=[1,0,0,0.9]"), 0.2f);
    ASSERT_GT(pieces.size(), static_cast<std::size_t>(0.5f * unit * unit)) << "pieces too small";
    std::vector<bool> covered(static_cast<std::size_t>(shot.width * shot.height), false);
    for (const glm::ivec2 p : pieces)
      covered[static_cast<std::size_t>(p.y * shot.width + p.x)] = true;
    for (int theme = 0; theme < 5; ++theme) {
      SCOPED_TRACE("theme " + std::to_string(theme));
      if (theme > 0)
        shot = themed(theme, nullptr);
      // The wall round the pieces: the pixels near one that no piece covers.
      std::vector<float> around;
      const int reach = static_cast<int>(0.3f * unit);
      for (std::size_t i = 0; i < pieces.size(); i += 7) {
        for (const glm::ivec2 d : {glm::ivec2(reach, 0), glm::ivec2(-reach, 0),
                                   glm::ivec2(0, reach), glm::ivec2(0, -reach)}) {
          const glm::ivec2 q = pieces[i] + d;
          if (q.x >= 0 && q.y >= 0 && q.x < shot.width && q.y < shot.height &&
              !covered[static_cast<std::size_t>(q.y * shot.width + q.x)])
            around.push_back(luma(shot.At(q.x, q.y)));
        }
      }
      ASSERT_FALSE(around.empty());
      std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
      const float wall = around[around.size() / 2];
      int apart = 0;
      for (const glm::ivec2 p : pieces)
        apart += std::fabs(luma(shot.At(p.x, p.y)) - wall) > 0.2f ? 1 : 0;
      EXPECT_GT(apart, static_cast<int>(pieces.size() * 7 / 10))
          << "of " << pieces.size() << " piece pixels; wall brightness " << wall;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EffectsAtSize, ::testing::ValuesIn(render_test::kWindowSizes),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return "W" + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
