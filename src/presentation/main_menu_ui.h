#pragma once

#include "engine/core/handle.h"
#include "engine/scene/registry.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

// The main menu's widgets, as the UI manager holds them.
struct MainMenuUI {
  engine::Handle<engine::Text> levelText;
  engine::Handle<engine::Text> coinsText;  // no operation writes it
  engine::Handle<engine::Toggle> vibrations;
};

// In the scene file: {"levelText": "@…:Text", "coinsText": "@…:Text", "vibrations": "@…:Toggle"};
// it counts as empty (for a required field) without the label or the toggle.
template <>
struct engine::FieldCodec<MainMenuUI> {
  static constexpr const char* kName = "MainMenuUI";
  static void Read(const Json& j, MainMenuUI& v, LoadContext& ctx);
  static bool IsEmpty(const MainMenuUI& v) { return !v.levelText || !v.vibrations; }
  static void Write(const MainMenuUI& v, Json& out);
};
