#include "presentation/main_menu_ui.h"

#include <nlohmann/json.hpp>

#include "engine/core/message_text.h"

void engine::FieldCodec<MainMenuUI>::Read(const Json& j, MainMenuUI& v, LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected an object {\"levelText\", \"coinsText\", \"vibrations\"}");
  MainMenuUI out;
  for (const auto& [key, value] : j.items()) {
    try {
      if (key == "levelText")
        FieldCodec<Handle<Text>>::Read(value, out.levelText, ctx);
      else if (key == "coinsText")
        FieldCodec<Handle<Text>>::Read(value, out.coinsText, ctx);
      else if (key == "vibrations")
        FieldCodec<Handle<Toggle>>::Read(value, out.vibrations, ctx);
      else
        throw FieldError("unknown key");
    } catch (const FieldError& e) {
      throw FieldError(engine::EscapeForMessage(key) + ": " + e.what());
    }
  }
  v = out;
}

void engine::FieldCodec<MainMenuUI>::Write(const MainMenuUI& v, Json& out) {
  out = Json::object();
  FieldCodec<Handle<Text>>::Write(v.levelText, out["levelText"]);
  FieldCodec<Handle<Text>>::Write(v.coinsText, out["coinsText"]);
  FieldCodec<Handle<Toggle>>::Write(v.vibrations, out["vibrations"]);
}
