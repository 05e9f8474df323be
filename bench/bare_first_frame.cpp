// The floor of a window program's start: SDL2 opens a window with an OpenGL 3.3 core context
// as the game's window does, clears it and draws one triangle with a shader program of its own,
// presents it, says so on stdout (as the game prints its summary after its frames) and exits.
// render_bench runs it beside the game to time "exec to the first presented frame" of both.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace {

const char* const kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const kFragment = R"(#version 330 core
in vec2 vUv;
uniform vec3 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uColor, vec3(1.0), vUv.y * 0.2), 1.0); }
)";

unsigned Compile(GLenum kind, const char* source) {
  const unsigned id = glCreateShader(kind);
  glShaderSource(id, 1, &source, nullptr);
  glCompileShader(id);
  return id;
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_first_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_first_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  const unsigned program = glCreateProgram();
  const unsigned vs = Compile(GL_VERTEX_SHADER, kVertex);
  const unsigned fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  int linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::fprintf(stderr, "bare_first_frame: the shader program does not link\n");
    return 1;
  }
  unsigned vao = 0;
  glGenVertexArrays(1, &vao);
  glClearColor(0.2f, 0.3f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program);
  glUniform3f(glGetUniformLocation(program, "uColor"), 0.2f, 0.3f, 0.4f);
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  SDL_GL_SwapWindow(window);
  std::puts("presented");
  std::fflush(stdout);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
