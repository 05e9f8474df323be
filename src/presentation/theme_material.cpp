#include "presentation/theme_material.h"

#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/message_text.h"

namespace engine {
namespace {
constexpr const char* kMaterials[3] = {"wallTopMat", "wallBottomMat", "floorMat"};
constexpr const char* kColours[3] = {"wallTopCol", "wallBottomCol", "floorCol"};
}  // namespace

void FieldCodec<ThemeMaterial>::Read(const Json& j, ThemeMaterial& v, LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError(
        "expected an object with wallTopMat, wallBottomMat, floorMat and their colours");
  const std::unordered_set<std::string> known = {kMaterials[0], kMaterials[1], kMaterials[2],
                                                 kColours[0],   kColours[1],   kColours[2]};
  for (const auto& [key, value] : j.items()) {
    if (!known.contains(key))
      throw FieldError("unknown key " + QuoteForMessage(key));
  }
  ThemeMaterial out;
  Handle<Material>* mats[3] = {&out.wallTopMat, &out.wallBottomMat, &out.floorMat};
  std::vector<glm::vec4>* cols[3] = {&out.wallTopCol, &out.wallBottomCol, &out.floorCol};
  for (int i = 0; i < 3; ++i) {
    auto m = j.find(kMaterials[i]);
    auto c = j.find(kColours[i]);
    if (m == j.end() || m->is_null())
      throw FieldError(std::string(kMaterials[i]) + " must be set");
    if (c == j.end())
      throw FieldError(std::string(kColours[i]) + " must be set");
    try {
      FieldCodec<Handle<Material>>::Read(*m, *mats[i], ctx);
    } catch (const FieldError& e) {
      throw FieldError(std::string(kMaterials[i]) + ": " + e.what());
    }
    try {
      FieldCodec<std::vector<glm::vec4>>::Read(*c, *cols[i], ctx);
    } catch (const FieldError& e) {
      throw FieldError(std::string(kColours[i]) + e.what());
    }
  }
  v = std::move(out);
}

void FieldCodec<ThemeMaterial>::Write(const ThemeMaterial& v, Json& out) {
  out = Json::object();
  FieldCodec<Handle<Material>>::Write(v.wallTopMat, out[kMaterials[0]]);
  FieldCodec<Handle<Material>>::Write(v.wallBottomMat, out[kMaterials[1]]);
  FieldCodec<Handle<Material>>::Write(v.floorMat, out[kMaterials[2]]);
  FieldCodec<std::vector<glm::vec4>>::Write(v.wallTopCol, out[kColours[0]]);
  FieldCodec<std::vector<glm::vec4>>::Write(v.wallBottomCol, out[kColours[1]]);
  FieldCodec<std::vector<glm::vec4>>::Write(v.floorCol, out[kColours[2]]);
}

}  // namespace engine
