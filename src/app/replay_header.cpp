#include "app/replay_header.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/message_text.h"
#include "engine/platform/file_ops.h"

namespace app {
namespace {

// Scene files are refused above 4 MiB when loaded; hashing reads no more than that.
constexpr std::size_t kMaxSceneBytes = std::size_t{4} << 20;
// Upper limits for what FromJson accepts; a count or length exactly at its limit still passes.
constexpr std::size_t kMaxSettings = 64;
constexpr std::size_t kMaxOverrides = 256;
constexpr std::size_t kMaxTextBytes = 4096;

[[noreturn]] void Bad(const std::string& where, const std::string& what) {
  throw ReplayError(where + ": " + what);
}

// The result refers into `json` and is good only as long as that object lives.
const nlohmann::json& Member(const nlohmann::json& json, const char* key,
                             const std::string& where) {
  const auto it = json.find(key);
  if (it == json.end())
    Bad(where, std::string("the header has no \"") + key + "\"");
  return *it;
}

std::string Text(const nlohmann::json& json, const char* key, const std::string& where) {
  const nlohmann::json& v = Member(json, key, where);
  if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxTextBytes)
    Bad(where, std::string("\"") + key + "\" is not a short text");
  return v.get<std::string>();
}

// An unsigned number too big for int64_t turns negative in the conversion, so the lower bound
// refuses it as well.
int ScreenSide(const nlohmann::json& v, const std::string& where) {
  if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > 16384)
    Bad(where, "\"screen\" sides must be 1 to 16384 pixels");
  return v.get<int>();
}

}  // namespace

const char* GameVersion() {
  return SPINDUEL_VERSION;
}

std::string SceneFileHash(const std::string& path) {
  std::string bytes;
  if (const int err = engine::FileOps::Posix().ReadFile(path, kMaxSceneBytes, bytes); err != 0)
    throw ReplayError(path + ": cannot read the scene to check the replay against it (" +
                      std::strerror(err) + ")");
  // FNV-1a: enough to tell one scene file from another, not a defence against forgery.
  uint64_t hash = 1469598103934665603ull;
  // Reading the bytes as unsigned char keeps values from 0x80 up from being sign-extended into the
  // hash's high bits. The multiplication wraps modulo 2^64, which unsigned arithmetic defines.
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Room for 16 digits and the terminating zero. Small hashes are padded with leading zeros, so
  // the texts have one length and compare as plain strings.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

nlohmann::json ReplayHeader::ToJson() const {
  nlohmann::json json = {{"spinduel_replay", kFormat},
                         {"version", version},
                         {"seed", seed},
                         {"scene", sceneHash},
                         {"screen", {screenWidth, screenHeight}},
                         {"settings", nlohmann::json::object()},
                         {"set", overrides},
                         {"started", startedMs}};
  for (const auto& [key, value] : settings)
    json["settings"][key] = value;
  return json;
}

ReplayHeader ReplayHeader::FromJson(const nlohmann::json& json, const std::string& where) {
  if (!json.is_object() || !json.contains("spinduel_replay"))
    Bad(where, "not a replay (no replay header)");
  const nlohmann::json& format = json["spinduel_replay"];
  if (!format.is_number_integer() || format.get<int64_t>() < kOldestFormat ||
      format.get<int64_t>() > kFormat)
    Bad(where, "replay format " + format.dump().substr(0, 40) + ", this game plays formats " +
                   std::to_string(kOldestFormat) + " to " + std::to_string(kFormat));
  ReplayHeader h;
  h.format = format.get<int>();
  h.version = Text(json, "version", where);
  if (h.version != GameVersion())
    Bad(where, "made by version " + engine::QuoteForMessage(h.version) +
                   " of the game, this is version " + GameVersion());
  const nlohmann::json& seed = Member(json, "seed", where);
  if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
    Bad(where, "\"seed\" is not a whole number of 0 or more");
  h.seed = seed.get<uint64_t>();
  h.sceneHash = Text(json, "scene", where);
  const nlohmann::json& screen = Member(json, "screen", where);
  if (!screen.is_array() || screen.size() != 2)
    Bad(where, "\"screen\" is not [width, height]");
  h.screenWidth = ScreenSide(screen[0], where);
  h.screenHeight = ScreenSide(screen[1], where);
  const nlohmann::json& settings = Member(json, "settings", where);
  if (!settings.is_object() || settings.size() > kMaxSettings)
    Bad(where, "\"settings\" is not an object of at most 64 keys");
  for (const auto& [key, value] : settings.items()) {
    if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        value.get<int64_t>() > std::numeric_limits<int32_t>::max() || key.size() > kMaxTextBytes)
      Bad(where, "setting " + engine::QuoteForMessage(engine::ShortenForMessage(key)) +
                     " is not a 32-bit integer");
    h.settings.emplace(key, value.get<int32_t>());
  }
  const nlohmann::json& overrides = Member(json, "set", where);
  if (!overrides.is_array() || overrides.size() > kMaxOverrides)
    Bad(where, "\"set\" is not a list of at most 256 overrides");
  for (const nlohmann::json& o : overrides) {
    if (!o.is_string() || o.get_ref<const std::string&>().size() > kMaxTextBytes)
      Bad(where, "\"set\" holds something that is not a short text");
    h.overrides.push_back(o.get<std::string>());
  }
  if (const auto started = json.find("started"); started != json.end()) {
    if (!started->is_number_integer() || started->get<int64_t>() < 0)
      Bad(where, "\"started\" is not a time in milliseconds of 0 or more");
    h.startedMs = started->get<int64_t>();
  }
  return h;
}

}  // namespace app
