#pragma once

#include <vector>

#include "engine/core/component.h"
#include "presentation/theme_material.h"

namespace engine {
class Registry;
}

// Paints the arena's shared materials with one colour theme per play: chosen before the first
// frame, again on ChangeThemeColor and on the key R. The colours live in the materials; the
// manager keeps no theme of its own.
class ThemeManager : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  bool useTestTheme = false;
  int testThemeIndex = 0;
  std::vector<ThemeMaterial> themeMaterials;

  // Paints every group with theme `themeIndex` (or testThemeIndex when forced). A number outside
  // an entry's colours stops the painting there; what was painted keeps its new colour.
  void ApplyTheme(int themeIndex);
  // Draws a new theme from the game's generator and applies it.
  void ChangeThemeColor();

  void OnStart() override;
  void OnFrame() override;
};
