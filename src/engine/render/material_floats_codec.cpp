#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/message_text.h"
#include "engine/render/material.h"

namespace engine {

void FieldCodec<std::map<std::string, float, std::less<>>>::Read(const Json& j, Map& v,
                                                                 LoadContext&) {
  if (!j.is_object())
    throw FieldError("expected an object of named numbers");
  Map out;
  for (const auto& [key, value] : j.items()) {
    try {
      out[key] = FieldCodec<float>::ReadNumber(value);
    } catch (const FieldError& e) {
      throw FieldError(EscapeForMessage(key) + ": " + e.what());
    }
  }
  v = std::move(out);
}

void FieldCodec<std::map<std::string, float, std::less<>>>::Write(const Map& v, Json& out) {
  out = Json::object();
  for (const auto& [key, value] : v)
    FieldCodec<float>::Write(value, out[key]);
}

}  // namespace engine
