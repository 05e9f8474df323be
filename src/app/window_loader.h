#pragma once

#include "app/options.h"

namespace app {

// Loads the window part of the program (SDL, OpenGL, OpenAL and the renderer live there, so a
// headless run never loads them) and runs the window mode from it. Returns the exit status; 1,
// with a message, when the part cannot be loaded.
int RunWindowPart(const Options& options);

}  // namespace app
