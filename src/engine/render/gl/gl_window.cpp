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

namespace {

const char* Named(GlApi api) {
  return api == GlApi::Es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "?";
}

}  // namespace

bool GlWindow::Open(const std::string& title, const Placement& placement, GlApi api,
                    std::string& why) {
  const bool es = api == GlApi::Es;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The attributes pick the window's pixel format, so each try has a window of its own.
  window_ = SDL_CreateWindow(title.c_str(), placement.position.x, placement.position.y,
                             placement.size.x, placement.size.y,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    why = SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  const int least = es ? 30 : 33;
  if (context_ && epoxy_is_desktop_gl() != es && epoxy_gl_version() >= least)
    return true;
  why = context_ ? "the driver offers " + GlString(GL_VERSION) : SDL_GetError();
  if (context_)
    SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  return false;
}

GlWindow::GlWindow(const std::string& title, const Placement& placement, GlApi api) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  std::string whyNotCore, whyNotEs;
  const bool opened = (api != GlApi::Es && Open(title, placement, GlApi::Core, whyNotCore)) ||
                      (api != GlApi::Core && Open(title, placement, GlApi::Es, whyNotEs));
  if (!opened) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (api == GlApi::Any)
      throw WindowError("neither OpenGL 3.3 core nor OpenGL ES 3.0 is available (" + whyNotCore +
                        "; " + whyNotEs + ")");
    throw WindowError(std::string(Named(api)) + " is required and not available (" +
                      (api == GlApi::Es ? whyNotEs : whyNotCore) + ")");
  }
  const bool es = !epoxy_is_desktop_gl();
  const std::string context = std::string(Named(es ? GlApi::Es : GlApi::Core)) +
                              " context: " + GlString(GL_VERSION) + ", " + GlString(GL_RENDERER);
  // A desktop that could not make core and draws with ES instead is worth a line a player sees.
  if (es && api == GlApi::Any)
    Log::Warning("window", "no OpenGL 3.3 core (" + whyNotCore + "); drawing with " + context);
  else
    Log::Info("window", context);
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
  // The surface borrows the caller's pixels: 4 bytes each, rows width * 4 bytes apart, so 256
  // bytes for a width of 64.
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
  // Frees the surface only; the pixels stay the caller's.
  SDL_FreeSurface(icon);
}

}  // namespace engine
