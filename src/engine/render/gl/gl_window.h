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
  GlWindow(const std::string& title, int width, int height);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* handle() const { return window_; }
  glm::ivec2 DrawableSize() const;
  glm::ivec2 WindowSize() const;
  void Swap();

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
