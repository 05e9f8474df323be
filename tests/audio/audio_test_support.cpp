#include "audio/audio_test_support.h"

#include <sys/wait.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace audio_test {
namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

GameRun RunGame(const TempDir& dir, const std::vector<std::string>& args,
                const std::string& settingsJson, const std::vector<std::string>& env) {
  WriteText(dir / "settings.json", settingsJson);
  // The display libraries of a window run (D-Bus, the GL driver) leave allocations behind that
  // are not the game's: window runs skip the leak check, headless runs keep it.
  const bool window = std::find(args.begin(), args.end(), "--headless") == args.end();
  std::string command = window ? "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" env" : "env";
  // Appended word by word: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary.
  const auto word = [&command](std::string_view prefix, const std::string& quoted) {
    command.append(prefix).append(quoted);
  };
  for (const std::string& e : env)
    word(" ", Quote(e));
  word(" ", Quote(SPINDUEL_BIN));
  word(" --settings ", Quote(dir / "settings.json"));
  word(" --analytics ", Quote(dir / "analytics.jsonl"));
  word(" --trace ", Quote(dir / "trace.jsonl"));
  for (const std::string& a : args)
    word(" ", Quote(a));
  word(" >", Quote(dir / "out.txt"));
  word(" 2>", Quote(dir / "err.txt"));
  GameRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadText(dir / "err.txt");
  std::ifstream trace(dir / "trace.jsonl");
  for (std::string line; std::getline(trace, line);)
    run.trace.push_back(nlohmann::json::parse(line));
  return run;
}

std::vector<std::string> SoundNames(const nlohmann::json& record) {
  std::vector<std::string> names;
  for (const auto& s : record.at("sounds"))
    names.push_back(s.at("name").get<std::string>());
  return names;
}

std::string SourcePath(const std::string& relative) {
  return std::string(SPINDUEL_SOURCE_DIR) + "/" + relative;
}

}  // namespace audio_test
