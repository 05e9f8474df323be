#pragma once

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

// A linked vertex + fragment program from two files of assets/shaders/.
class ShaderProgram {
 public:
  ShaderProgram(const std::string& dir, const std::string& vertexFile,
                const std::string& fragmentFile);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void Use() const;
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
