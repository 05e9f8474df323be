#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/asset_dir.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/quit_signals.h"
#include "app/window_loader.h"

int main(int argc, char** argv) {
  // First, so that a signal that comes while the game starts is not lost.
  app::QuitSignals::Install();
  // A write past the file-size limit (ulimit -f) then fails with EFBIG, and is handled like any
  // failed write, instead of ending the game on the spot.
  std::signal(SIGXFSZ, SIG_IGN);
  app::Options options;
  try {
    options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const app::UsageError& e) {
    std::fprintf(stderr, "spinduel: %s\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("spinduel %s\n", SPINDUEL_VERSION);
    return 0;
  }
  // Without its own files the game cannot run at all: say so once, before anything starts.
  if (!options.headless || options.scene.empty()) {
    try {
      app::AssetDir();
    } catch (const app::AssetError& e) {
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      return 1;
    }
  }
  return options.headless ? app::RunHeadless(options) : app::RunWindowPart(options);
}
