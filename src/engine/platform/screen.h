#pragma once

#include "engine/core/context.h"

namespace engine {

// The display in pixels: the window's drawable size, or --screen in headless runs; the run's.
class Screen {
 public:
  static int width() { return Size().width; }
  static int height() { return Size().height; }
  static float aspect() {
    const State& s = Size();
    return s.height > 0 ? static_cast<float>(s.width) / s.height : 1.0f;
  }
  static void SetSize(int width, int height) {
    State& s = Size();
    s.width = width;
    s.height = height;
  }

  // What a run keeps of it.
  struct State {
    int width = 1080;
    int height = 1920;
  };

 private:
  static State& Size() { return Context::Current().Get<State>(); }
};

}  // namespace engine
