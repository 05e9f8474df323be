#include "engine/render/gl/shader_program.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/file_ops.h"

namespace engine {
namespace {

std::string ReadFile(const std::string& path) {
  std::string text;
  if (const int err = FileOps::Posix().ReadFile(path, ShaderProgram::kMaxFileBytes, text); err != 0)
    throw ShaderError("cannot read shader " + path + ": " +
                      FileErrorText(path, err, ShaderProgram::kMaxFileBytes));
  return text;
}

}  // namespace

std::string ShaderProgram::Source(const std::string& path, Dialect dialect) {
  const std::string body = ReadFile(path);
  if (dialect == Dialect::Glsl330)
    return "#version 330 core\n#line 1\n" + body;
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n#line 1\n" + body;
}

namespace {

unsigned Compile(GLenum kind, const std::string& path) {
  // The context made decides: one shader file serves both.
  const std::string source =
      ShaderProgram::Source(path, epoxy_is_desktop_gl() ? ShaderProgram::Dialect::Glsl330
                                                        : ShaderProgram::Dialect::GlslEs300);
  const unsigned id = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(id, 1, &text, nullptr);
  glCompileShader(id);
  int ok = 0;
  glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(id, sizeof log, nullptr, log);
    glDeleteShader(id);
    throw ShaderError(path + ": " + log);
  }
  return id;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& dir, const std::string& vertexFile,
                             const std::string& fragmentFile) {
  const unsigned vs = Compile(GL_VERTEX_SHADER, dir + "/" + vertexFile);
  unsigned fs = 0;
  // A constructor that throws gets no destructor call, so the vertex shader has to be released by
  // hand when the fragment shader fails.
  try {
    fs = Compile(GL_FRAGMENT_SHADER, dir + "/" + fragmentFile);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // An attached shader is only marked for deletion and lives until the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  int ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    glDeleteProgram(id_);
    throw ShaderError(vertexFile + " + " + fragmentFile + ": " + log);
  }
}

ShaderProgram::~ShaderProgram() {
  glDeleteProgram(id_);
}

void ShaderProgram::Use() const {
  glUseProgram(id_);
}

int ShaderProgram::Location(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end())
    return it->second;
  const int loc = glGetUniformLocation(id_, name);
  // A missing name is stored as -1 too, so the driver is asked about it once.
  locations_.emplace(name, loc);
  return loc;
}

void ShaderProgram::Set(Uniform u, int v) const {
  glUniform1i(u.location, v);
}
void ShaderProgram::Set(Uniform u, float v) const {
  glUniform1f(u.location, v);
}
void ShaderProgram::Set(Uniform u, const glm::vec2& v) const {
  glUniform2fv(u.location, 1, glm::value_ptr(v));
}
void ShaderProgram::Set(Uniform u, const glm::vec3& v) const {
  glUniform3fv(u.location, 1, glm::value_ptr(v));
}
void ShaderProgram::Set(Uniform u, const glm::vec4& v) const {
  glUniform4fv(u.location, 1, glm::value_ptr(v));
}
void ShaderProgram::Set(Uniform u, const glm::mat4& v) const {
  // glm stores matrices by column, as OpenGL expects, hence no transpose.
  glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(v));
}
void ShaderProgram::Set(Uniform u, const glm::mat3& v) const {
  glUniformMatrix3fv(u.location, 1, GL_FALSE, glm::value_ptr(v));
}

void ShaderProgram::Set(const char* name, int v) {
  Set(Find(name), v);
}
void ShaderProgram::Set(const char* name, float v) {
  Set(Find(name), v);
}
void ShaderProgram::Set(const char* name, const glm::vec2& v) {
  Set(Find(name), v);
}
void ShaderProgram::Set(const char* name, const glm::vec3& v) {
  Set(Find(name), v);
}
void ShaderProgram::Set(const char* name, const glm::vec4& v) {
  Set(Find(name), v);
}
void ShaderProgram::Set(const char* name, const glm::mat4& v) {
  Set(Find(name), v);
}
void ShaderProgram::Set(const char* name, const glm::mat3& v) {
  Set(Find(name), v);
}

}  // namespace engine
