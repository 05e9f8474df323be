#include "engine/platform/script_lines.h"

namespace engine {
namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i]))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && !Blank(line[i]))
      ++i;
    if (i > start)
      out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<ScriptLine> ScriptLines(std::string_view text) {
  std::vector<ScriptLine> lines;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    ScriptLine l;
    l.number = number;
    l.hasNul = line.find('\0') != std::string_view::npos;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    l.words = Words(line);
    if (l.hasNul || !l.words.empty())
      lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace engine
