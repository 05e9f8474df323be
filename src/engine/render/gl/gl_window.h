#pragma once

#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

#include "engine/platform/gl_api.h"

struct SDL_Window;

namespace engine {

// The window cannot be opened as asked (no display, no OpenGL 3.3 nor ES 3.0); the message says
// which.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An SDL2 window with an OpenGL 3.3 core or OpenGL ES 3.0 context. Sizes are in the window system's
// units; the game draws in drawable pixels, which differ on high-density displays.
class GlWindow {
 public:
  // Where the window goes and its size, in the window system's units.
  struct Placement {
    glm::ivec2 position;
    glm::ivec2 size;
  };

  // Exactly this size, centred.
  GlWindow(const std::string& title, int width, int height);
  // At a placement worked out beforehand by Place, with the OpenGL asked for.
  GlWindow(const std::string& title, const Placement& placement, GlApi api = GlApi::Any);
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

  // Makes the window and a context of `api` (Core or Es); false, with the window closed and the
  // reason in `why`, when either cannot be made.
  bool Open(const std::string& title, const Placement& placement, GlApi api, std::string& why);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
