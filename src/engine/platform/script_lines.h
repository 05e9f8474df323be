#pragma once

#include <string_view>
#include <vector>

namespace engine {

// One line of a typed script that holds something: its words, split at blanks (a CR counts as
// one, for files saved with DOS line ends), with everything from '#' on left out.
struct ScriptLine {
  int number = 0;  // from 1
  std::vector<std::string_view> words;
  bool hasNul = false;  // a NUL byte anywhere in the line: no typed script holds one
};

// The lines of `text` with words in them (or a NUL byte), in order; they point into `text`.
std::vector<ScriptLine> ScriptLines(std::string_view text);

}  // namespace engine
