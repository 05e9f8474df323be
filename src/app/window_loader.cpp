#include "app/window_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/asset_dir.h"

namespace app {

int RunWindowPart(const Options& options) {
  namespace fs = std::filesystem;
  const std::string dir = ExecutableDir();
  if (dir.empty()) {
    std::fputs("spinduel: cannot find the program's own folder, so not its window part\n", stderr);
    return 1;
  }
  // Installed, beside the program's libraries; in a build tree, beside the program.
  std::string looked;
  for (const fs::path& file : {(fs::path(dir) / SPINDUEL_INSTALLED_WINDOW).lexically_normal(),
                               fs::path(dir) / SPINDUEL_WINDOW_FILE}) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      looked += (looked.empty() ? "" : ", ") + file.string();
      continue;
    }
    // Functions bind on their first call: the part and the program are built together, and
    // binding the thousands it could call up front costs the start several milliseconds.
    void* part = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!part) {
      std::fprintf(stderr, "spinduel: cannot load the window part: %s\n", dlerror());
      return 1;
    }
    using Entry = int (*)(const Options*);
    auto run = reinterpret_cast<Entry>(dlsym(part, "SpinDuelRunWindow"));
    if (!run) {
      std::fprintf(stderr, "spinduel: %s is not this game's window part\n", file.c_str());
      return 1;
    }
    // Never unloaded: the display and sound libraries it loaded keep exit handlers.
    return run(&options);
  }
  std::fprintf(stderr,
               "spinduel: the window part is missing (looked for %s); reinstall the game, or play "
               "with --headless\n",
               looked.c_str());
  return 1;
}

}  // namespace app
