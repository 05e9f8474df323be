#pragma once

#include "app/options.h"

namespace app {

// Runs the scene on a virtual clock without a window; returns the exit status.
int RunHeadless(const Options& options);

}  // namespace app
