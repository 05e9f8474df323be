#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {

// A shader file that is missing or does not compile; the message names the file.
class ShaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A linked vertex + fragment program from two files of assets/shaders/. The files carry no
// version line: one source serves desktop OpenGL and OpenGL ES, and the loader puts the line
// (and, for ES, the default precisions) in front.
class ShaderProgram {
 public:
  enum class Dialect { Glsl330, GlslEs300 };
  // The game's shaders are a few KiB; a bigger file is not one of them.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;
  // The text handed to the compiler for a shader file; throws ShaderError when it is unreadable,
  // not a regular file or larger than kMaxFileBytes.
  static std::string Source(const std::string& path, Dialect dialect);

  ShaderProgram(const std::string& dir, const std::string& vertexFile,
                const std::string& fragmentFile);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // A uniform's place in the program, found once by name (at load) so a frame sets it without
  // a search; -1 (ignored by OpenGL) when the program has no such uniform.
  struct Uniform {
    int location = -1;
  };
  Uniform Find(const char* name) { return {Location(name)}; }

  void Use() const;
  void Set(Uniform u, int v) const;
  void Set(Uniform u, float v) const;
  void Set(Uniform u, const glm::vec2& v) const;
  void Set(Uniform u, const glm::vec3& v) const;
  void Set(Uniform u, const glm::vec4& v) const;
  void Set(Uniform u, const glm::mat4& v) const;
  void Set(Uniform u, const glm::mat3& v) const;
  void Set(const char* name, int v);
  void Set(const char* name, float v);
  void Set(const char* name, const glm::vec2& v);
  void Set(const char* name, const glm::vec3& v);
  void Set(const char* name, const glm::vec4& v);
  void Set(const char* name, const glm::mat4& v);
  void Set(const char* name, const glm::mat3& v);

 private:
  int Location(const char* name);
  unsigned id_ = 0;
  std::unordered_map<std::string, int> locations_;
};

}  // namespace engine
