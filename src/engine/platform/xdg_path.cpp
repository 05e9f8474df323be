/*
 * Builds the path from the environment alone, creating no folder; an XDG value not starting with a
 * slash falls through to HOME.
 */
#include "engine/platform/xdg_path.h"

#include <cstdlib>

namespace engine {

std::string XdgPath(const char* xdgVar, const char* homeRelative, const std::string& name) {
  const char* xdg = std::getenv(xdgVar);
  if (xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/spinduel/" + name;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0')
    return std::string(home) + homeRelative + "/spinduel/" + name;
  return {};
}

}  // namespace engine
