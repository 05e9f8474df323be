#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "render_test_support.h"
#include "support/temp_dir_support.h"

namespace {

using render_test::Image;

using Size = render_test::WindowSize;

// The two most common colours of a region, as whole bytes.
std::pair<glm::vec3, glm::vec3> TwoMainColours(const Image& img, glm::ivec4 r) {
  std::map<uint32_t, int> counts;
  for (int y = r.y; y < r.y + r.w; ++y) {
    for (int x = r.x; x < r.x + r.z; ++x) {
      const glm::ivec3 c = glm::ivec3(img.At(x, y) * 255.0f + 0.5f);
      ++counts[static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b)];
    }
  }
  std::pair<uint32_t, int> first{0, 0}, second{0, 0};
  for (const auto& kv : counts) {
    if (kv.second > first.second) {
      second = first;
      first = kv;
    } else if (kv.second > second.second) {
      second = kv;
    }
  }
  auto colour = [](uint32_t v) {
    return glm::vec3((v >> 16) & 255, (v >> 8) & 255, v & 255) / 255.0f;
  };
  return {colour(first.first), colour(second.first)};
}

// Pixels that are neither of two flat colours but a blend of them: what multisampling leaves
// along an edge between two faces, and what a one-sample edge never has.
int BlendedPixels(const Image& img, glm::ivec4 r) {
  const auto [a, b] = TwoMainColours(img, r);
  const glm::vec3 ab = b - a;
  int blended = 0;
  for (int y = r.y; y < r.y + r.w; ++y) {
    for (int x = r.x; x < r.x + r.z; ++x) {
      const glm::vec3 c = img.At(x, y);
      const float t = glm::dot(c - a, ab) / glm::dot(ab, ab);
      const bool onTheWay = t > 0.15f && t < 0.85f && glm::length(a + ab * t - c) < 0.03f;
      blended += onTheWay ? 1 : 0;
    }
  }
  return blended;
}

TEST(FinishedLook, TheArenaEdgesAreSmoothedAtEverySize) {
  for (const Size& s : render_test::kWindowSizes) {
    SCOPED_TRACE(s.window);
    // Asked for: a software rasteriser draws one sample unless told otherwise.
    const Image img = render_test::Screenshot({"--frames", "2", "--msaa", "4"}, "", s.window);
    ASSERT_EQ(img.width, s.width);
    // The upper left corner, where the ceiling's underside meets the left wall along a slant;
    // in landscape the arena is the portrait picture between the bars.
    const int pictureWidth = std::min(s.width, s.height * 3 / 4);
    const int left = (s.width - pictureWidth) / 2;
    const glm::ivec4 corner(left, s.height * 85 / 100, pictureWidth / 10, s.height / 10);
    const auto [a, b] = TwoMainColours(img, corner);
    ASSERT_GT(glm::length(a - b), 0.1f) << "no edge in the corner";
    // A slanted edge crosses every row of the region once; blended pixels mark most rows.
    EXPECT_GT(BlendedPixels(img, corner), corner.w / 2);
  }
  // One sample per pixel, as asked: the same edge is a stair.
  const Image hard = render_test::Screenshot({"--frames", "2", "--msaa", "0"}, "", "540x960");
  const glm::ivec4 corner(0, 960 * 85 / 100, 54, 96);
  EXPECT_LT(BlendedPixels(hard, corner), corner.w / 4);
}

}  // namespace

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
float Luminance(glm::vec3 c) {
  auto lin = [](float v) {
    return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(glm::vec3 a, glm::vec3 b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
glm::vec4 Colour(const nlohmann::json& c) {
  return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
}
const nlohmann::json* Component(const nlohmann::json& object, const std::string& type) {
  for (const auto& c : object.at("components"))
    if (c.at("type") == type)
      return &c.at("fields");
  return nullptr;
}

bool Overlap(glm::vec4 a, glm::vec4 b) {
  return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

TEST(FinishedLook, EveryLabelReadsOnEveryTheme) {
  const nlohmann::json dump = render_test::Dump({"--frames", "1"});
  std::map<std::string, const nlohmann::json*> byPath;
  for (const auto& o : dump.at("objects"))
    byPath[o.at("path").get<std::string>()] = &o;
  // What a label without a backing of its own may have behind it: any theme's sky, walls, floor.
  std::vector<glm::vec3> backdrops;
  const nlohmann::json& theme = render_test::Fields(dump, "Theme", "ThemeManager");
  for (const auto& group : theme.at("themeMaterials"))
    for (const char* key : {"wallTopCol", "wallBottomCol", "floorCol"})
      for (const auto& c : group.at(key))
        backdrops.push_back(glm::vec3(Colour(c)));
  ASSERT_FALSE(backdrops.empty());

  int labels = 0;
  for (const auto& [path, object] : byPath) {
    const nlohmann::json* text = Component(*object, "Text");
    if (!text)
      continue;
    SCOPED_TRACE(path);
    ++labels;
    const glm::vec3 ink(Colour(text->at("color")));
    const glm::vec4 outline = Colour(text->at("outlineColor"));
    if (outline.a >= 0.9f && text->at("outlineWidth").get<float>() >= 0.04f) {
      EXPECT_GE(Contrast(ink, glm::vec3(outline)), 4.5f) << "against its outline";
      continue;
    }
    // Else the nearest opaque image it sits on, in it or above it.
    std::optional<glm::vec3> backing;
    for (std::string p = path; !backing;) {
      const auto it = byPath.find(p);
      const nlohmann::json* image = it != byPath.end() ? Component(*it->second, "Image") : nullptr;
      if (image && Colour(image->at("color")).a >= 0.8f)
        backing = glm::vec3(Colour(image->at("color")));
      const std::size_t slash = p.rfind('/');
      if (slash == std::string::npos)
        break;
      p.resize(slash);
    }
    if (backing) {
      EXPECT_GE(Contrast(ink, *backing), 4.5f) << "against the image under it";
      continue;
    }
    for (const glm::vec3& b : backdrops)
      EXPECT_GE(Contrast(ink, b), 4.5f)
          << "against a theme colour " << b.r << "," << b.g << "," << b.b;
  }
  EXPECT_GT(labels, 0) << "no labels in the dump";
}

TEST(FinishedLook, MenuAndPanelsKeepTheirElementsApartAtEverySize) {
  struct Panel {
    const char* root;
    std::vector<const char*> parts;
  };
  const Panel panels[] = {
      {"Canvas/mainMenu",
       {"Title", "LevelText", "Hint", "TapToPlay", "CoinsText", "Sound", "Sound/Label",
        "Vibrations", "Vibrations/Label"}},
      {"Canvas/gameWinMenu", {"Title", "Level", "Coins", "NextButton"}},
      {"Canvas/gameLoseMenu", {"Title", "Level", "RetryButton"}},
      {"Canvas/hudMenu", {"ProgressBar/ThisLevel", "ProgressBar/NextLevel"}},
      {"Canvas/pauseMenu", {"Title", "ResumeButton", "QuitButton"}},
  };
  for (const char* screen :
       {"360x640", "540x960", "1080x1920", "2160x3840", "1080x2400", "960x540", "1920x1080"}) {
    SCOPED_TRACE(screen);
    const nlohmann::json dump = render_test::Dump({"--frames", "1"}, "", screen);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(screen, "%dx%d", &w, &h), 2);
    for (const Panel& panel : panels) {
      std::vector<std::pair<std::string, glm::vec4>> rects;
      for (const char* part : panel.parts) {
        const std::string path = std::string(panel.root) + "/" + part;
        const glm::vec4 r = render_test::ScreenRect(dump, path);
        EXPECT_GE(r.x, -0.5f) << path;
        EXPECT_GE(r.y, -0.5f) << path;
        EXPECT_LE(r.x + r.z, static_cast<float>(w) + 0.5f) << path;
        EXPECT_LE(r.y + r.w, static_cast<float>(h) + 0.5f) << path;
        rects.emplace_back(path, r);
      }
      for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
          if (rects[j].first.rfind(rects[i].first + "/", 0) == 0)
            continue;  // a part and its own label
          EXPECT_FALSE(Overlap(rects[i].second, rects[j].second))
              << rects[i].first << " and " << rects[j].first;
        }
      }
    }
  }
}

TEST(FinishedLook, TheMainMenuTitleAndLevelStandOutOnALightAndADarkTheme) {
  const nlohmann::json dump = render_test::Dump({"--frames", "3"});
  for (const char* theme : {"3", "4"}) {
    SCOPED_TRACE(std::string("theme ") + theme);
    const Image img = render_test::Screenshot(
        {"--frames", "3", "--set", "Theme:ThemeManager.useTestTheme=true", "--set",
         std::string("Theme:ThemeManager.testThemeIndex=") + theme});
    for (const char* label : {"Canvas/mainMenu/Title", "Canvas/mainMenu/LevelText"}) {
      SCOPED_TRACE(label);
      const glm::vec4 r = render_test::ScreenRect(dump, label);
      // The letters' own colour against the rim drawn round them.
      float lightest = 0, darkest = 1;
      glm::vec3 light(0.0f), dark(1.0f);
      for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.w); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.z); ++x) {
          const glm::vec3 c = img.At(x, y);
          const float l = Luminance(c);
          if (l > lightest) {
            lightest = l;
            light = c;
          }
          if (l < darkest) {
            darkest = l;
            dark = c;
          }
        }
      }
      EXPECT_GE(Contrast(light, dark), 4.5f);
    }
  }
}

// Back in a running duel: the pause panel over the dimmed, stopped duel, its buttons in their
// colours and its title in white, at every size.
TEST(FinishedLook, ThePausePanelShowsOverAStoppedDuelAtEverySize) {
  const std::filesystem::path dir = test_support::MakeTempDir("spinduel-pause");
  // A tap in the corner starts the duel at every size; Back a second later.
  std::ofstream(dir / "in.txt") << "0.3 click 10 10\n1.0 key Escape\n";
  const glm::vec3 green(0.3f, 0.8f, 0.45f);
  auto near = [](glm::vec3 colour) {
    return [colour](glm::vec3 c) { return glm::length(c - colour) < 0.08f; };
  };
  auto white = [](glm::vec3 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
  for (const Size& s : render_test::kWindowSizes) {
    SCOPED_TRACE(s.window);
    const nlohmann::json dump = render_test::Dump({"--frames", "1"}, "", s.window);
    const glm::vec4 resume = render_test::ScreenRect(dump, "Canvas/pauseMenu/ResumeButton");
    const glm::vec4 title = render_test::ScreenRect(dump, "Canvas/pauseMenu/Title");
    const Image paused = render_test::Screenshot(
        {"--input", (dir / "in.txt").string(), "--frames", "100"}, "", s.window);
    EXPECT_GT(paused.Share(resume, near(green)), 0.6f);
    EXPECT_GT(paused.Share(title, white), 0.02f);
    // Without Back the duel runs on under no panel.
    const Image running = render_test::Screenshot(
        {"--input", (dir / "in.txt").string(), "--frames", "50"}, "", s.window);
    EXPECT_LT(running.Share(resume, near(green)), 0.05f);
  }
  std::filesystem::remove_all(dir);
}

// Where a coin of the arena shows on a screen of w x h, as a square round its centre in pixels:
// through the main camera of the dump, into the picture its widest aspect leaves.
glm::vec4 CoinOnScreen(const nlohmann::json& dump, const std::string& coin, int w, int h) {
  const std::string cameraPath = "CameraRig/CameraShake/Main Camera";
  glm::vec3 eye(0.0f), euler(0.0f), centre(0.0f);
  for (const auto& o : dump.at("objects")) {
    auto vec = [&](const char* key) {
      return glm::vec3(o.at(key)[0].get<float>(), o.at(key)[1].get<float>(),
                       o.at(key)[2].get<float>());
    };
    if (o.at("path") == cameraPath) {
      eye = vec("position");
      euler = vec("euler");
    } else if (o.at("path") == coin) {
      centre = vec("position");
    }
  }
  const nlohmann::json& camera = render_test::Fields(dump, cameraPath, "Camera");
  const float radius = render_test::Fields(dump, coin, "SphereCollider").at("radius").get<float>();
  // Rotations turn about z, then x, then y.
  const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(euler.y), {0, 1, 0}) *
                         glm::rotate(glm::mat4(1.0f), glm::radians(euler.x), {1, 0, 0}) *
                         glm::rotate(glm::mat4(1.0f), glm::radians(euler.z), {0, 0, 1});
  const glm::vec3 right(turn[0]), up(turn[1]), forward(turn[2]);
  const float maxAspect = camera.at("maxAspect").get<float>();
  const float screen = static_cast<float>(w) / static_cast<float>(h);
  const float aspect = maxAspect > 0 && screen > maxAspect ? maxAspect : screen;
  const float pictureW = aspect * static_cast<float>(h);
  const float left = (static_cast<float>(w) - pictureW) / 2;
  const float tanHalf = std::tan(glm::radians(camera.at("fieldOfView").get<float>()) / 2);
  const glm::vec3 to = centre - eye;
  const float depth = glm::dot(to, forward);
  const float ndcX = glm::dot(to, right) / (depth * tanHalf * aspect);
  const float ndcY = glm::dot(to, up) / (depth * tanHalf);
  const float half = radius / (depth * tanHalf) * static_cast<float>(h) / 2;
  const glm::vec2 at(left + (ndcX + 1) / 2 * pictureW, (ndcY + 1) / 2 * static_cast<float>(h));
  return {at.x - half, at.y - half, 2 * half, 2 * half};
}

// The menu's elements keep clear of the coins hanging in the arena, at every size.
TEST(FinishedLook, NoMenuElementCoversACoin) {
  const char* parts[] = {"Title", "LevelText",   "Hint",       "TapToPlay",       "CoinsText",
                         "Sound", "Sound/Label", "Vibrations", "Vibrations/Label"};
  for (const char* screen : {"360x640", "540x960", "1080x2400", "960x540", "1920x1080"}) {
    SCOPED_TRACE(screen);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(screen, "%dx%d", &w, &h), 2);
    // Once the camera has settled on its place at the start.
    const nlohmann::json dump = render_test::Dump({"--frames", "60"}, "", screen);
    for (const char* coin : {"Coins/Coin1", "Coins/Coin2", "Coins/Coin3"}) {
      const glm::vec4 c = CoinOnScreen(dump, coin, w, h);
      EXPECT_GT(c.z, 4.0f) << coin << " is not in view";
      EXPECT_TRUE(c.x >= 0 && c.x + c.z <= static_cast<float>(w)) << coin << " is off screen";
      for (const char* part : parts) {
        const std::string path = std::string("Canvas/mainMenu/") + part;
        EXPECT_FALSE(Overlap(render_test::ScreenRect(dump, path), c)) << path << " and " << coin;
      }
    }
  }
}

}  // namespace
