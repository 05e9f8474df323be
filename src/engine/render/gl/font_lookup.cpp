/*
 * Turns font family names, in order of preference, into the path of one readable font file.
 * FindFontFile loads a fontconfig configuration, asks Lookup about one family after another until
 * a path comes back, and releases the configuration before it returns or throws. Lookup reports a
 * miss as an empty string.
 */
#include "engine/render/gl/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <unistd.h>

#include <memory>

#include "engine/core/log.h"

namespace engine {
namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

const FcChar8* Text(const std::string& s) {
  return reinterpret_cast<const FcChar8*>(s.c_str());
}

// The file of `family`'s regular face, or "" when fontconfig has no face of that family.
std::string Lookup(FcConfig* config, const std::string& family) {
  Pattern want(FcPatternCreate());
  FcPatternAddString(want.get(), FC_FAMILY, Text(family));
  FcPatternAddInteger(want.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want.get(), FC_SLANT, FC_SLANT_ROMAN);
  // The configuration's rules, then the defaults, fill in what the request leaves open;
  // FcFontMatch expects both to have run.
  FcConfigSubstitute(config, want.get(), FcMatchPattern);
  FcDefaultSubstitute(want.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config, want.get(), &result));
  if (!match)
    return {};
  // fontconfig always offers its nearest face; only the family asked for will do.
  bool sameFamily = false;
  FcChar8* name = nullptr;
  // A face can carry several family names, so they are compared one by one, ignoring case, until
  // the index runs out.
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
    sameFamily = sameFamily || strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
  FcChar8* file = nullptr;
  if (!sameFamily || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
    return {};
  // The string belongs to the match, so it is copied before the pattern is freed on return.
  const std::string path = reinterpret_cast<const char*>(file);
  return ::access(path.c_str(), R_OK) == 0 ? path : std::string();
}

}  // namespace

std::string FindFontFile(const std::vector<std::string>& families) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  std::string path;
  std::string wanted;
  for (const std::string& family : families) {
    if (config)
      path = Lookup(config, family);
    if (!path.empty())
      break;
    // After misses on A and B this reads "A, B". Without a configuration each family ends up here.
    wanted += (wanted.empty() ? "" : ", ") + family;
  }
  if (config)
    FcConfigDestroy(config);
  if (path.empty())
    throw FontError("no font to draw text with: fontconfig knows none of " + wanted);
  Log::Info("render: font " + path);
  return path;
}

}  // namespace engine
