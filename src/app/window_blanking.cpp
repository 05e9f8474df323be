#include "app/window_blanking.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace app {

void ScreenBlanking::Follow(bool duelRunning) {
  if (heldOff_ == duelRunning)
    return;
  heldOff_ = duelRunning;
  if (duelRunning)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
  engine::Log::Info("screen", SDL_IsScreenSaverEnabled() ? "may blank" : "kept awake");
}

}  // namespace app
