#include "app/options.h"
#include "app/window_mode.h"

// The window part's one way in, looked up by this name when the program loads the part; the
// rest of the program's code it finds in the program itself.
extern "C" int SpinDuelRunWindow(const app::Options* options) {
  return app::RunWindow(*options);
}
