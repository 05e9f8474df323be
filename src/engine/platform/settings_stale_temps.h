#pragma once

#include <string>

#include "engine/platform/file_ops.h"

namespace engine {

// Removes the temporary files beside the settings file that saves of processes now gone left
// behind. Called with the settings lock held.
void RemoveStaleTemps(FileOps& ops, const std::string& file);

}  // namespace engine
