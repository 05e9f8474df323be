#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/core/message_text.h"

namespace app {
namespace {

// Longer runs are mistakes (a headless duel lasts a minute or two); a cap keeps "--frames
// 9223372036854775807" from running forever.
constexpr long kMaxFrames = 10'000'000;
constexpr double kMaxSeconds = 86'400;

// Empty text is refused as well; strtol would read it as 0.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Plain decimal digits only: no sign, no spaces, no hexadecimal, so " -1" cannot wrap around.
long ParseCount(const std::string& option, const std::string& text, long max = kMaxFrames) {
  errno = 0;
  const long v = AllDigits(text) ? std::strtol(text.c_str(), nullptr, 10) : -1;
  if (v < 0)
    throw UsageError(option + ": expected a whole number of 0 or more, got " +
                     engine::QuoteForMessage(text));
  if (errno == ERANGE || v > max)
    throw UsageError(option + ": at most " + std::to_string(max) + ", got " +
                     engine::QuoteForMessage(text));
  return v;
}

// Decimal notation only ("2", "0.5", ".5", "1e3"); numbers too small for a double read as 0.
double ParseSeconds(const std::string& option, const std::string& text) {
  const auto bad = [&] {
    return UsageError(option + ": expected a number of seconds of 0 or more, got " +
                      engine::QuoteForMessage(text));
  };
  const std::size_t mantissaEnd = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, mantissaEnd);
  const std::size_t dot = mantissa.find('.');
  const std::string whole = mantissa.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : mantissa.substr(dot + 1);
  if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction)) ||
      (whole.empty() && fraction.empty()))
    throw bad();
  if (mantissaEnd != std::string::npos) {
    std::string exponent = text.substr(mantissaEnd + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
      exponent.erase(0, 1);
    if (!AllDigits(exponent))
      throw bad();
  }
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && std::fabs(v) <= std::numeric_limits<double>::min())
    v = 0;
  if ((errno == ERANGE && v != 0) || !std::isfinite(v) || v > kMaxSeconds)
    throw UsageError(option + ": at most " + std::to_string(static_cast<long>(kMaxSeconds)) +
                     " seconds, got " + engine::QuoteForMessage(text));
  return v;
}

void ParseSize(const std::string& option, const std::string& text, int& w, int& h) {
  std::size_t x = text.find('x');
  if (x == std::string::npos)
    throw UsageError(option + ": expected WxH, got " + engine::QuoteForMessage(text));
  long pw = 0, ph = 0;
  try {
    pw = ParseCount(option, text.substr(0, x), std::numeric_limits<long>::max());
    ph = ParseCount(option, text.substr(x + 1), std::numeric_limits<long>::max());
  } catch (const UsageError&) {
    throw UsageError(option + ": expected WxH, got " + engine::QuoteForMessage(text));
  }
  if (pw < 1 || ph < 1 || pw > 16384 || ph > 16384)
    throw UsageError(option + ": each side must be 1 to 16384 pixels, got " +
                     engine::QuoteForMessage(text));
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
}

double ParseSpeed(const std::string& option, const std::string& text) {
  const double v = ParseSeconds(option, text);
  if (v < 0.05 || v > 100)
    throw UsageError(option + ": expected a speed from 0.05 to 100, got " +
                     engine::QuoteForMessage(text));
  return v;
}

// A replay holds its own seed, screen, overrides and stored settings, and its own input.
void CheckReplayOptions(const Options& o, const std::vector<std::string>& args) {
  static const char* const kHeldByTheReplay[] = {"--input",     "--autoplay", "--seed",
                                                 "--set",       "--screen",   "--settings",
                                                 "--analytics", "--record",   "--window-events"};
  for (const std::string& a : o.replay.empty() ? std::vector<std::string>{} : args) {
    const std::string name = a.substr(0, a.find('='));
    for (const char* held : kHeldByTheReplay) {
      if (name == held)
        throw UsageError("--replay: cannot be combined with " + name +
                         " (the replay holds what it needs)");
    }
  }
  if (o.speed != 1 && (o.replay.empty() || o.headless))
    throw UsageError("--speed: only for watching a replay in the window");
  if (o.noRecord && !o.record.empty())
    throw UsageError("--no-record: cannot be combined with --record");
}

}  // namespace

const char* UsageText() {
  return "usage: spinduel [options]\n"
         "  (no options)          open a portrait window and play; Escape (Back on a phone)\n"
         "                        pauses a running duel and quits elsewhere\n"
         "  --window WxH          exact window size (default: 540x960, smaller to fit the "
         "display)\n"
         "  --screenshot FILE     window mode: write the frame to PNG after --frames N, exit\n"
         "  --msaa N              window mode: samples per pixel, 0 or 1 for none (default 4,\n"
         "                        none on a software renderer; at most 16, or the driver's\n"
         "                        most, with a warning that names N)\n"
         "  --gl es|core          window mode: draw with OpenGL ES 3.0 or desktop OpenGL 3.3\n"
         "                        core only (default: core, or ES where core cannot be made)\n"
         "  --headless            run without a window on a virtual clock\n"
         "  --scene FILE          scene file (default: the bundled duel)\n"
         "  --seed N              seed of the random generator (default 1; a window from the "
         "clock)\n"
         "  --frames N            run N frames (at most 10000000)\n"
         "  --seconds S           run S seconds of game time (at most 86400)\n"
         "  --until-finished      stop once the finish panel shows (cap: --frames/--seconds,\n"
         "                        default 600 s)\n"
         "  --input FILE          touch script: TIME down|drag|up X Y [ID], TIME click X Y,\n"
         "                        TIME key NAME; '#' starts a comment\n"
         "  --window-events FILE  window mode: finger, mouse and focus events pushed through\n"
         "                        SDL's queue: FRAME finger down|move|up X Y [FINGER] (X Y 0..1),\n"
         "                        FRAME finger drop FINGER, FRAME mouse down|move|up X Y [touch],\n"
         "                        FRAME focus lost\n"
         "  --autoplay            a built-in player taps when its bottle points at the bot\n"
         "  --trace FILE          write one JSON line per frame\n"
         "  --screen WxH          headless screen size in pixels (default 1080x1920)\n"
         "  --settings FILE       settings store (default $XDG_DATA_HOME/spinduel/settings.json;\n"
         "                        headless without it: that file is read, nothing is written)\n"
         "  --analytics FILE      analytics log (default\n"
         "                        $XDG_STATE_HOME/spinduel/analytics.jsonl; headless without\n"
         "                        it: none is written)\n"
         "  --set PATH:Type.field=VALUE\n"
         "                        override a scene field after loading (repeatable)\n"
         "  --dump FILE           at exit, write the scene as JSON\n"
         "  --record FILE         write the run as a replay (window play records by default\n"
         "                        to $XDG_STATE_HOME/spinduel/replays, keeping the last 20)\n"
         "  --no-record           do not record\n"
         "  --replay FILE         play a replay back (headless, or watched in the window)\n"
         "  --speed X             watching a replay: X times real speed (default 1)\n"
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
    // An empty file name would quietly mean the default (the player's own settings).
    auto path = [&]() -> const std::string& {
      const std::string& v = value();
      if (v.empty())
        throw UsageError(a + ": needs a file name, got \"\"");
      return v;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--scene") {
      o.scene = path();
    } else if (a == "--seed") {
      const std::string& v = value();
      errno = 0;
      const unsigned long long s = AllDigits(v) ? std::strtoull(v.c_str(), nullptr, 10) : 0;
      if (!AllDigits(v) || errno == ERANGE)
        throw UsageError("--seed: expected a whole number of 0 or more, got " +
                         engine::QuoteForMessage(v));
      o.seed = s;
      o.seedGiven = true;
    } else if (a == "--frames") {
      o.frames = ParseCount(a, value());
    } else if (a == "--seconds") {
      o.seconds = ParseSeconds(a, value());
    } else if (a == "--until-finished") {
      o.untilFinished = true;
    } else if (a == "--input") {
      o.input = path();
    } else if (a == "--window-events") {
      o.windowEvents = path();
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--trace") {
      o.trace = path();
    } else if (a == "--screen") {
      ParseSize(a, value(), o.screenWidth, o.screenHeight);
    } else if (a == "--window") {
      ParseSize(a, value(), o.windowWidth, o.windowHeight);
      o.windowGiven = true;
    } else if (a == "--msaa") {
      o.msaa = static_cast<int>(ParseCount(a, value(), 16));
    } else if (a == "--gl") {
      const std::string& v = value();
      if (v != "es" && v != "core")
        throw UsageError("--gl: expected es or core, got " + engine::QuoteForMessage(v));
      o.gl = v == "es" ? engine::GlApi::Es : engine::GlApi::Core;
    } else if (a == "--settings") {
      o.settings = path();
    } else if (a == "--analytics") {
      o.analytics = path();
    } else if (a == "--set") {
      try {
        o.overrides.push_back(engine::ParseOverride(value()));
      } catch (const engine::SceneError& e) {
        throw UsageError(std::string("--set: ") + e.what());
      }
    } else if (a == "--dump") {
      o.dump = path();
    } else if (a == "--screenshot") {
      o.screenshot = path();
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--record") {
      o.record = path();
    } else if (a == "--no-record") {
      o.noRecord = true;
    } else if (a == "--replay") {
      o.replay = path();
    } else if (a == "--speed") {
      o.speed = ParseSpeed(a, value());
    } else {
      throw UsageError("unknown option " + engine::QuoteForMessage(args[i]) + " (see --help)");
    }
    if (inlineValue && !valueTaken)
      throw UsageError(a + ": takes no value, got " + engine::QuoteForMessage(*inlineValue));
  }
  // Options that would be ignored are mistakes, not silent successes.
  if (o.headless && o.windowGiven)
    throw UsageError("--window: only for window mode (headless uses --screen WxH)");
  if (o.headless && o.msaa)
    throw UsageError("--msaa: only for window mode, not with --headless");
  if (o.headless && o.gl != engine::GlApi::Any)
    throw UsageError("--gl: only for window mode, not with --headless");
  if (o.headless && !o.windowEvents.empty())
    throw UsageError("--window-events: only for window mode, not with --headless");
  if (o.headless && !o.screenshot.empty())
    throw UsageError("--screenshot: only for window mode, not with --headless");
  if (!o.screenshot.empty() && o.frames && *o.frames == 0)
    throw UsageError("--screenshot: needs at least one frame, got --frames 0");
  CheckReplayOptions(o, args);
  return o;
}

}  // namespace app
