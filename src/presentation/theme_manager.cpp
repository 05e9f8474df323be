/*
 * Paints shared wall and floor materials from one randomly drawn theme number. Starting and
 * pressing R both go through ChangeThemeColor, which draws the number and hands it to ApplyTheme,
 * and that paints entry by entry through Paint.
 */
#include "presentation/theme_manager.h"

#include "engine/core/random.h"
#include "engine/platform/input.h"
#include "engine/scene/registry.h"

namespace {

// Sets one material's colour from a theme array; false when the theme is not in the array.
bool Paint(const engine::Handle<engine::Material>& material, const std::vector<glm::vec4>& colours,
           int k) {
  if (k < 0 || k >= static_cast<int>(colours.size()))
    return false;
  // An unset material is skipped yet still counts as painted, so it does not stop ApplyTheme.
  if (engine::Material* m = material.Get())
    m->SetColor(colours[static_cast<std::size_t>(k)]);
  return true;
}

}  // namespace

void ThemeManager::ApplyTheme(int themeIndex) {
  const int k = useTestTheme ? testThemeIndex : themeIndex;
  for (const ThemeMaterial& entry : themeMaterials) {
    if (!Paint(entry.wallTopMat, entry.wallTopCol, k) ||
        !Paint(entry.wallBottomMat, entry.wallBottomCol, k) ||
        !Paint(entry.floorMat, entry.floorCol, k))
      return;
  }
}

void ThemeManager::ChangeThemeColor() {
  if (themeMaterials.empty())
    return;
  // The first entry's wall-top colours set the theme count, so the other arrays need at least that
  // length; with 4 colours the draw gives 0 to 3.
  const int n = static_cast<int>(themeMaterials.front().wallTopCol.size());
  ApplyTheme(engine::Random::Range(0, n));
}

void ThemeManager::OnStart() {
  ChangeThemeColor();
}

void ThemeManager::OnFrame() {
  if (engine::Input::KeyPressedThisFrame("R"))
    ChangeThemeColor();
}

void ThemeManager::Register(engine::Registry& r) {
  r.Add<ThemeManager>("ThemeManager")
      .Field("useTestTheme", &ThemeManager::useTestTheme)
      .Field("testThemeIndex", &ThemeManager::testThemeIndex)
      .Field("themeMaterials", &ThemeManager::themeMaterials)
      .Method("ApplyTheme", &ThemeManager::ApplyTheme)
      .Method("ChangeThemeColor", &ThemeManager::ChangeThemeColor);
}
