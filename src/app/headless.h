#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "engine/scene/scene_runner.h"

namespace app {

// Runs the scene on a virtual clock without a window; returns the exit status.
int RunHeadless(const Options& options);

// The scene to run when --scene is not given.
std::string DefaultScenePath();

// Registers the game's types and loads the scene of the options; on a scene error prints it and
// returns null (the caller exits with status 2).
std::unique_ptr<engine::SceneRunner> StartScene(const Options& options);

}  // namespace app
