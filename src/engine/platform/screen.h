#pragma once

namespace engine {

// The display in pixels: the window's drawable size, or --screen in headless runs.
class Screen {
 public:
  static int width() { return s_width; }
  static int height() { return s_height; }
  static float aspect() { return s_height > 0 ? static_cast<float>(s_width) / s_height : 1.0f; }
  static void SetSize(int width, int height) {
    s_width = width;
    s_height = height;
  }

 private:
  static inline int s_width = 1080;
  static inline int s_height = 1920;
};

}  // namespace engine
