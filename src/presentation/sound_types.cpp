/*
 * Tells the engine's registry which fields of the sound components a scene can set and which
 * methods it can call by name.
 */
#include "game/game_types.h"
#include "presentation/sound_bank.h"
#include "presentation/sound_preference.h"

namespace Mirthwell {

void RegisterSoundTypes(engine::Registry& r) {
  // The strings are the names scene data uses, so changing one breaks scenes that hold the old
  // name; the C++ member beside it can be renamed freely.
  r.Add<SoundBank>("SoundBank")
      .Field("playerLaunch", &SoundBank::playerLaunch)
      .Field("botLaunch", &SoundBank::botLaunch)
      .Field("headHit", &SoundBank::headHit)
      .Field("bodyBump", &SoundBank::bodyBump)
      .Field("knock", &SoundBank::knock)
      .Field("shatter", &SoundBank::shatter)
      .Field("coin", &SoundBank::coin)
      .Field("button", &SoundBank::button)
      .Field("toggle", &SoundBank::toggle)
      .Field("win", &SoundBank::win)
      .Field("lose", &SoundBank::lose)
      .Field("panWidth", &SoundBank::panWidth)
      .Field("panAmount", &SoundBank::panAmount)
      .Method("PlayButton", &SoundBank::PlayButton)
      .Method("PlayToggle", &SoundBank::PlayToggle)
      .Method("OnGameWin", &SoundBank::OnGameWin)
      .Method("OnGameLose", &SoundBank::OnGameLose);
  r.Add<SoundPreference>("SoundPreference")
      .Field("toggle", &SoundPreference::toggle)
      .Required()
      .Method("UpdateSound", &SoundPreference::UpdateSound);
}

}  // namespace Mirthwell
