#pragma once

#include <map>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/scene/registry.h"

namespace engine {

class Registry;

// A shared look: everything that draws with a material reads it at draw time, so repainting it
// repaints every user at once. Materials live on objects of their own (the scene keeps them under
// one "Materials" object) and are named by reference: "@Materials/Wall:Material".
class Material : public Component {
 public:
  static void Register(Registry& registry);
  // How the renderer shades what uses it.
  enum class Shading {
    Lit,     // directional light plus ambient
    Unlit,   // flat colour
    Glass,   // lit, see-through, drawn after everything opaque, back to front
    Ripple,  // full-screen pass: radial wave displacement of the frame
  };

  Shading shading = Shading::Lit;
  glm::vec4 color{1.0f};
  // Float parameters by name ("_Amount").
  std::map<std::string, float, std::less<>> floats;

  const glm::vec4& GetColor() const { return color; }
  void SetColor(const glm::vec4& c) { color = c; }
  // 0 for a parameter never set, as a shader reads an unset uniform.
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  // The parameter itself (made at 0 when missing), to be found once and then read or written
  // without a lookup: it stays put for as long as the material lives.
  float& FloatSlot(std::string_view name);
  bool IsTransparent() const { return shading == Shading::Glass || color.a < 1.0f; }
};

// Float parameters in the scene file: {"_Amount": 0, "_CenterX": 0.5}.
template <>
struct FieldCodec<std::map<std::string, float, std::less<>>> {
  using Map = std::map<std::string, float, std::less<>>;
  static constexpr const char* kName = "floats";
  static void Read(const Json& j, Map& v, LoadContext&);
  static void Write(const Map& v, Json& out);
};

}  // namespace engine
