#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_test_support.h"

namespace {

using render_test::Image;

// Exact fill colours of the two bars (drawn unlit) and a looser test for each liquid (lit and
// seen through glass).
const glm::vec3 kPlayerBar(0.3f, 0.85f, 0.4f);
const glm::vec3 kBotBar(0.95f, 0.35f, 0.3f);
bool Near(glm::vec3 a, glm::vec3 b) {
  return glm::length(a - b) < 0.03f;
}
bool GreenLiquid(glm::vec3 c) {
  return c.g > c.r + 0.25f && c.g > c.b + 0.2f && !Near(c, kPlayerBar);
}
bool RedLiquid(glm::vec3 c) {
  return c.r > c.g + 0.3f && c.r > c.b + 0.3f && !Near(c, kBotBar);
}
template <class Test>
int Count(const Image& img, Test test) {
  return static_cast<int>(
      img.Share({0, 0, static_cast<float>(img.width), static_cast<float>(img.height)}, test) *
          static_cast<float>(img.width * img.height) +
      0.5f);
}

struct Moment {
  long frame = 0;
  float playerHp = 0, botHp = 0;
};

// The blue theme: no wall or floor of it reads as either liquid.
const std::vector<std::string> kBlueTheme = {"--set", "Theme:ThemeManager.useTestTheme=true",
                                             "--set", "Theme:ThemeManager.testThemeIndex=0"};

std::vector<std::string> WithTheme(std::vector<std::string> args) {
  args.insert(args.end(), kBlueTheme.begin(), kBlueTheme.end());
  return args;
}

// The first frame of a seeded autoplayed duel (at the screenshot's screen size) where one bottle
// has lost a third to three quarters of its points and is clearly behind the other, and has been
// for half a second, so that no hit's flash still whitens a bottle.
Moment FindLopsidedMoment(int seed) {
  const auto run = render_test::Headless(
      WithTheme({"--autoplay", "--frames", "1500", "--seed", std::to_string(seed)}));
  long since = -1;
  float lastP = -1, lastB = -1;
  for (const nlohmann::json& r : run.trace) {
    if (r.at("finished").get<bool>())
      break;
    const float p = r.at("player").at("hp").get<float>();
    const float b = r.at("bot").at("hp").get<float>();
    const long frame = r.at("frame").get<long>();
    if (p != lastP || b != lastB)
      since = frame;
    lastP = p;
    lastB = b;
    if (std::min(p, b) >= 8 && std::min(p, b) <= 20 && std::fabs(p - b) >= 8 && frame - since >= 30)
      return {frame, p, b};
  }
  return {};
}

TEST(DuelScreenshot, BothBottlesShowBarsAndLiquidAndDamageShortensThem) {
  Moment m;
  int seed = 1;
  for (; seed <= 12 && m.frame == 0; ++seed)
    m = FindLopsidedMoment(seed);
  --seed;
  ASSERT_GT(m.frame, 0) << "no autoplayed duel got lopsided";
  // Measured without the ripple a head hit sets off, which bends what is counted.
  const std::vector<std::string> base =
      WithTheme({"--autoplay", "--seed", std::to_string(seed), "--set",
                 "CameraRig/CameraShake/Main Camera:RippleGenerator.MaxAmount=0"});
  auto at = [&](long frame) {
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--frames", std::to_string(frame)});
    return render_test::Screenshot(args);
  };
  const Image start = at(2);
  const Image later = at(m.frame);
  SCOPED_TRACE("seed " + std::to_string(seed) + " frame " + std::to_string(m.frame) + " hp " +
               std::to_string(m.playerHp) + " / " + std::to_string(m.botHp));

  const auto bar = [](glm::vec3 colour) {
    return [colour](glm::vec3 c) { return Near(c, colour); };
  };
  const int playerBar0 = Count(start, bar(kPlayerBar)), botBar0 = Count(start, bar(kBotBar));
  ASSERT_GT(playerBar0, 100);
  ASSERT_GT(botBar0, 100);
  EXPECT_GT(Count(start, GreenLiquid), 300);
  EXPECT_GT(Count(start, RedLiquid), 300);

  // Bars: their drawn length follows the points left.
  const float playerBar = static_cast<float>(Count(later, bar(kPlayerBar))) / playerBar0;
  const float botBar = static_cast<float>(Count(later, bar(kBotBar))) / botBar0;
  EXPECT_NEAR(playerBar, m.playerHp / 30.0f, 0.15f);
  EXPECT_NEAR(botBar, m.botHp / 30.0f, 0.15f);
  // Liquid: the bottle that lost more shows clearly less of it than it had.
  const bool playerBehind = m.playerHp < m.botHp;
  const int liquid0 = playerBehind ? Count(start, GreenLiquid) : Count(start, RedLiquid);
  const int liquid = playerBehind ? Count(later, GreenLiquid) : Count(later, RedLiquid);
  EXPECT_LT(liquid, liquid0 * 0.85f);
  EXPECT_GT(liquid, 0);
}

TEST(DuelScreenshot, TheWinPanelShowsAfterAWin) {
  // The quickest autoplayed win among a few seeds, to keep the window run short.
  int seed = 0;
  long quickest = 0;
  for (int s = 1; s <= 12; ++s) {
    const nlohmann::json summary =
        render_test::Headless({"--autoplay", "--until-finished", "--seed", std::to_string(s)})
            .summary;
    if (summary.is_object() && summary.value("result", "") == "won" &&
        (seed == 0 || summary.at("frames").get<long>() < quickest)) {
      seed = s;
      quickest = summary.at("frames").get<long>();
    }
  }
  ASSERT_GT(seed, 0) << "the autoplayer won no duel";
  const nlohmann::json dump = render_test::Dump({"--frames", "1"});
  const glm::vec4 button = render_test::ScreenRect(dump, "Canvas/gameWinMenu/NextButton");
  const glm::vec4 title = render_test::ScreenRect(dump, "Canvas/gameWinMenu/Title");
  const glm::vec3 green(0.3f, 0.8f, 0.45f), gold(1.0f, 0.9f, 0.35f);
  auto near = [](glm::vec3 colour) { return [colour](glm::vec3 c) { return Near(c, colour); }; };

  const Image before = render_test::Screenshot({"--frames", "3"});
  EXPECT_LT(before.Share(button, near(green)), 0.05f);
  // Half a second after it first shows, once its fade-in is over.
  const Image won = render_test::Screenshot(
      {"--autoplay", "--seed", std::to_string(seed), "--frames", std::to_string(quickest + 30)});
  EXPECT_GT(won.Share(button, near(green)), 0.6f);
  EXPECT_GT(won.Share(title, near(gold)), 0.03f);
}

}  // namespace
