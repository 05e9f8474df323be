#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/gl_api.h"
#include "engine/scene/scene_loader.h"

namespace app {

// A command line that cannot be run; main prints it on one line and exits with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string scene;  // empty: the bundled duel
  uint64_t seed = 1;
  bool seedGiven = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  bool untilFinished = false;
  std::string input;
  // Window mode: SDL events to push as if the system sent them (app/window_event_script.h).
  std::string windowEvents;
  bool autoplay = false;
  std::string trace;
  int screenWidth = 1080;
  int screenHeight = 1920;
  int windowWidth = 540;  // without --window, the largest fit up to this on the display
  int windowHeight = 960;
  bool windowGiven = false;
  // Samples per pixel of the window's drawing; unset: the renderer's choice for the driver.
  std::optional<int> msaa;
  engine::GlApi gl = engine::GlApi::Any;
  std::string settings;
  std::string analytics;
  std::vector<engine::FieldOverride> overrides;
  std::string dump;
  std::string screenshot;
  // A replay to write (--record), none (--no-record), or one to play back (--replay) at a speed.
  std::string record;
  bool noRecord = false;
  std::string replay;
  double speed = 1;
};

// Throws UsageError naming the option and what is wrong with it.
Options ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace app
