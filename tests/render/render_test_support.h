#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace render_test {

// The window sizes the look is checked at: a phone in portrait, a large phone, and landscape.
struct WindowSize {
  const char* window;
  int width, height;
};
inline constexpr WindowSize kWindowSizes[] = {
    {"540x960", 540, 960}, {"1080x1920", 1080, 1920}, {"960x540", 960, 540}};
// So a case of a test run at each size names its size.
inline void PrintTo(const WindowSize& s, std::ostream* os) {
  *os << s.window;
}

// A screenshot, addressed like the screen: x from the left, y from the bottom, in pixels.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // top row first, as the file stores it

  glm::vec3 At(int x, int y) const;  // 0..1
  // Share of the pixels in the rectangle (x, y, w, h) that pass `test`.
  template <class Test>
  float Share(glm::vec4 rect, Test test) const {
    int hits = 0, all = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.w); ++y) {
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.z); ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height)
          continue;
        ++all;
        hits += test(At(x, y)) ? 1 : 0;
      }
    }
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
  }
};

// Runs the game in a window of `window` (540x960 unless told) on a virtual display when there is
// none, writes the frame after `frames` frames (or the finish with --until-finished in `args`)
// and reads it back. Settings and analytics go to a fresh folder; `settingsJson`, when given, is
// the stored file. With `log`, what the run wrote to stderr goes there.
Image Screenshot(const std::vector<std::string>& args, const std::string& settingsJson = "",
                 const std::string& window = "540x960", std::string* log = nullptr);
// A PNG the program wrote; throws naming `madeBy` (its command) when there is none.
Image ReadPng(const std::string& path, const std::string& madeBy);
// The same run headless, for the scene dump (rect transforms carry their screen rectangles).
nlohmann::json Dump(const std::vector<std::string>& args, const std::string& settingsJson = "",
                    const std::string& screen = "540x960");
// A headless run at the screenshots' screen size, with settings and analytics of its own: the
// summary line it printed and its trace, one record per frame.
struct HeadlessRun {
  nlohmann::json summary;
  std::vector<nlohmann::json> trace;
};
HeadlessRun Headless(const std::vector<std::string>& args, const std::string& screen = "540x960");
// The screen rectangle of the rect transform at `path` in a dump.
glm::vec4 ScreenRect(const nlohmann::json& dump, const std::string& path);
// One component's fields in a dump.
nlohmann::json Fields(const nlohmann::json& dump, const std::string& path, const std::string& type);

std::string SourcePath(const std::string& relative);
// Single quotes keep every argument whole in the shell.
std::string Quote(const std::string& s);

}  // namespace render_test
