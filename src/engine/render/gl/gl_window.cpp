#include "engine/render/gl/gl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/core/log.h"
#include "engine/platform/window_fit.h"

namespace engine {

GlWindow::GlWindow(const std::string& title, int width, int height)
    : GlWindow(title, Place({width, height}, Fit::Exact)) {}

GlWindow::Placement GlWindow::Place(glm::ivec2 size, Fit fit) {
  Placement p{{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED}, size};
  SDL_Rect usable{};
  if (fit != Fit::Exact && SDL_WasInit(SDL_INIT_VIDEO) &&
      SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const glm::ivec4 area(usable.x, usable.y, usable.w, usable.h);
    const glm::ivec4 placed =
        fit == Fit::Portrait ? FitPortraitWindow(area, size) : FitScaledWindow(area, size);
    p = {{placed.x, placed.y}, {placed.z, placed.w}};
    Log::Info("window: " + std::to_string(p.size.x) + "x" + std::to_string(p.size.y) +
              " in the display's usable " + std::to_string(usable.w) + "x" +
              std::to_string(usable.h));
  }
  return p;
}

GlWindow::GlWindow(const std::string& title, const Placement& placement) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(title.c_str(), placement.position.x, placement.position.y,
                             placement.size.x, placement.size.y,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowError("cannot open a window: " + why);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_ || epoxy_gl_version() < 33) {
    std::string why = context_
                          ? "the driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) +
                                "." + std::to_string(epoxy_gl_version() % 10)
                          : SDL_GetError();
    if (context_)
      SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowError("OpenGL 3.3 core is required and not available (" + why + ")");
  }
  // The game paces itself; a blocking swap would add the display's wait on top.
  SDL_GL_SetSwapInterval(0);
}

GlWindow::~GlWindow() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 GlWindow::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void GlWindow::Swap() {
  SDL_GL_SwapWindow(window_);
}

void GlWindow::SetIcon(const unsigned char* rgba, int width, int height) {
  SDL_Surface* icon =
      rgba && width > 0 && height > 0
          ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                               width * 4, SDL_PIXELFORMAT_RGBA32)
          : nullptr;
  if (!icon) {
    Log::Warning(std::string("window: no icon: ") + (rgba ? SDL_GetError() : "no picture"));
    return;
  }
  // SDL copies the pixels for the window system.
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

}  // namespace engine
