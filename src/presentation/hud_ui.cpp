#include "presentation/hud_ui.h"

#include <nlohmann/json.hpp>

#include "engine/core/message_text.h"

#include "util/range_codecs.h"

void engine::FieldCodec<HudUI>::Read(const Json& j, HudUI& v, LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected an object {\"playerIndicator\", \"playerIndicatorMinMaxX\"}");
  HudUI out;
  for (const auto& [key, value] : j.items()) {
    try {
      if (key == "playerIndicator")
        FieldCodec<Handle<RectTransform>>::Read(value, out.playerIndicator, ctx);
      else if (key == "playerIndicatorMinMaxX")
        FieldCodec<Mirthwell::MinMax>::Read(value, out.playerIndicatorMinMaxX, ctx);
      else
        throw FieldError("unknown key");
    } catch (const FieldError& e) {
      throw FieldError(engine::EscapeForMessage(key) + ": " + e.what());
    }
  }
  v = out;
}

void engine::FieldCodec<HudUI>::Write(const HudUI& v, Json& out) {
  out = Json::object();
  FieldCodec<Handle<RectTransform>>::Write(v.playerIndicator, out["playerIndicator"]);
  FieldCodec<Mirthwell::MinMax>::Write(v.playerIndicatorMinMaxX, out["playerIndicatorMinMaxX"]);
}
