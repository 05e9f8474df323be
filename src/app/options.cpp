#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace app {
namespace {

long ParseCount(const std::string& option, const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < 0)
    throw UsageError(option + ": expected a whole number of 0 or more, got \"" + text + "\"");
  return v;
}

double ParseSeconds(const std::string& option, const std::string& text) {
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < 0)
    throw UsageError(option + ": expected a number of seconds of 0 or more, got \"" + text + "\"");
  return v;
}

void ParseSize(const std::string& option, const std::string& text, int& w, int& h) {
  std::size_t x = text.find('x');
  if (x == std::string::npos)
    throw UsageError(option + ": expected WxH, got \"" + text + "\"");
  long pw = 0, ph = 0;
  try {
    pw = ParseCount(option, text.substr(0, x));
    ph = ParseCount(option, text.substr(x + 1));
  } catch (const UsageError&) {
    throw UsageError(option + ": expected WxH, got \"" + text + "\"");
  }
  if (pw < 1 || ph < 1 || pw > 16384 || ph > 16384)
    throw UsageError(option + ": each side must be 1 to 16384 pixels, got \"" + text + "\"");
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
}

}  // namespace

const char* UsageText() {
  return "usage: spinduel [options]\n"
         "  (no options)          open a portrait window and play; Escape quits\n"
         "  --window WxH          window size in pixels (default 540x960)\n"
         "  --screenshot FILE     window mode: write the frame to PNG after --frames N, exit\n"
         "  --headless            run without a window on a virtual clock\n"
         "  --scene FILE          scene file (default: the bundled duel)\n"
         "  --seed N              seed of the random generator (default 1)\n"
         "  --frames N            run N frames\n"
         "  --seconds S           run S seconds of game time\n"
         "  --until-finished      stop once the finish panel shows (cap: --frames/--seconds,\n"
         "                        default 600 s)\n"
         "  --input FILE          touch script: TIME down|drag|up X Y [ID], TIME click X Y,\n"
         "                        TIME key NAME; '#' starts a comment\n"
         "  --autoplay            a built-in player taps when its bottle points at the bot\n"
         "  --trace FILE          write one JSON line per frame\n"
         "  --screen WxH          headless screen size in pixels (default 1080x1920)\n"
         "  --settings FILE       settings store (default $XDG_DATA_HOME/spinduel/settings.json)\n"
         "  --analytics FILE      analytics log (default\n"
         "                        $XDG_STATE_HOME/spinduel/analytics.jsonl)\n"
         "  --set PATH:Type.field=VALUE\n"
         "                        override a scene field after loading (repeatable)\n"
         "  --dump FILE           at exit, write the scene as JSON\n"
         "  --version             print the version\n"
         "  --help, -h            this text\n"
         "Every option with a value also takes it as --name=VALUE.\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // "--name=value" is the same as "--name value".
    std::string a = args[i];
    std::optional<std::string> inlineValue;
    if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
      inlineValue = a.substr(eq + 1);
      a.resize(eq);
    }
    bool valueTaken = false;
    auto value = [&]() -> const std::string& {
      valueTaken = true;
      if (inlineValue)
        return *inlineValue;
      if (i + 1 >= args.size())
        throw UsageError(a + ": needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--scene") {
      o.scene = value();
    } else if (a == "--seed") {
      const std::string& v = value();
      errno = 0;
      char* end = nullptr;
      unsigned long long s = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || errno == ERANGE || v[0] == '-')
        throw UsageError("--seed: expected a whole number of 0 or more, got \"" + v + "\"");
      o.seed = s;
      o.seedGiven = true;
    } else if (a == "--frames") {
      o.frames = ParseCount(a, value());
    } else if (a == "--seconds") {
      o.seconds = ParseSeconds(a, value());
    } else if (a == "--until-finished") {
      o.untilFinished = true;
    } else if (a == "--input") {
      o.input = value();
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--trace") {
      o.trace = value();
    } else if (a == "--screen") {
      ParseSize(a, value(), o.screenWidth, o.screenHeight);
    } else if (a == "--window") {
      ParseSize(a, value(), o.windowWidth, o.windowHeight);
    } else if (a == "--settings") {
      o.settings = value();
    } else if (a == "--analytics") {
      o.analytics = value();
    } else if (a == "--set") {
      try {
        o.overrides.push_back(engine::ParseOverride(value()));
      } catch (const engine::SceneError& e) {
        throw UsageError(std::string("--set: ") + e.what());
      }
    } else if (a == "--dump") {
      o.dump = value();
    } else if (a == "--screenshot") {
      o.screenshot = value();
    } else if (a == "--version") {
      o.version = true;
    } else {
      throw UsageError("unknown option \"" + args[i] + "\" (see --help)");
    }
    if (inlineValue && !valueTaken)
      throw UsageError(a + ": takes no value, got \"" + *inlineValue + "\"");
  }
  return o;
}

}  // namespace app
