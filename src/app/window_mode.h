#pragma once

#include "app/options.h"

namespace app {

// Opens the portrait window and plays until Escape or the window closes (or, with --frames,
// for that many frames; with --screenshot, writes the last one to PNG). Returns the exit status.
int RunWindow(const Options& options);

}  // namespace app
