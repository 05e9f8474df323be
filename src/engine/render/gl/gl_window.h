#pragma once

#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace engine {

// The window cannot be opened as asked (no display, no OpenGL 3.3); the message says which.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An SDL2 window with an OpenGL 3.3 core context. Sizes are in the window system's units; the
// game draws in drawable pixels, which differ on high-density displays.
class GlWindow {
 public:
  // Where the window goes and its size, in the window system's units.
  struct Placement {
    glm::ivec2 position;
    glm::ivec2 size;
  };

  // Exactly this size, centred.
  GlWindow(const std::string& title, int width, int height);
  // At a placement worked out beforehand by Place.
  GlWindow(const std::string& title, const Placement& placement);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* handle() const { return window_; }
  glm::ivec2 DrawableSize() const;
  glm::ivec2 WindowSize() const;
  void Swap();
  // The icon that the window manager and the task bar show, from RGBA pixels, top row first.
  void SetIcon(const unsigned char* rgba, int width, int height);

  // How a window is fitted to the display's usable area: not at all, as a 9:16 portrait made
  // smaller in whole steps, or scaled down at the aspect of the size asked for.
  enum class Fit { Exact, Portrait, Scaled };
  // Where a window of `size` goes, centred, fitted as asked where the display's usable area is
  // too small for it. Known before the window opens, so start-up work that needs the screen's
  // size can run while the window and its context are made. Fitting needs SDL's video
  // initialised; without it the size stays as asked.
  static Placement Place(glm::ivec2 size, Fit fit);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
