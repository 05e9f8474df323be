#pragma once

#include <string>

namespace engine {

// Where the game keeps a file of its own under an XDG base folder: $XDG_VAR/spinduel/NAME, else
// $HOME/HOME_RELATIVE/spinduel/NAME (HOME_RELATIVE such as "/.local/share"); "" when neither is
// set. A relative $XDG_VAR is invalid and ignored.
std::string XdgPath(const char* xdgVar, const char* homeRelative, const std::string& name);

}  // namespace engine
