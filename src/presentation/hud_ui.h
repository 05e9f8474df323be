#pragma once

#include "engine/core/handle.h"
#include "engine/scene/registry.h"
#include "engine/ui/rect_transform.h"
#include "util/min_max.h"

// The heads-up display's widgets: the player indicator and its anchored x at progress 0 and 1.
struct HudUI {
  engine::Handle<engine::RectTransform> playerIndicator;
  Mirthwell::MinMax playerIndicatorMinMaxX;
};

// In the scene file: {"playerIndicator": "@…:RectTransform", "playerIndicatorMinMaxX": [min, max]};
// it counts as empty (for a required field) without the indicator.
template <>
struct engine::FieldCodec<HudUI> {
  static constexpr const char* kName = "HudUI";
  static void Read(const Json& j, HudUI& v, LoadContext& ctx);
  static bool IsEmpty(const HudUI& v) { return !v.playerIndicator; }
  static void Write(const HudUI& v, Json& out);
};
