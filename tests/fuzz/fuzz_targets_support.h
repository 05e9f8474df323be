#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

// The bodies of the fuzz targets. The fuzzers call them with libFuzzer's inputs; the corpus
// replay test calls them with the saved corpus, so a build without clang still guards every
// input the fuzzers ever found. Each throws FuzzFinding when the input broke a promise of its
// reader; a crash or a hang shows up on its own.
namespace fuzz {

class FuzzFinding : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A scene file, optionally preceded by one "--set ..." line that is applied as an override.
void SceneLoaderInput(std::string_view data);
// A settings file, read through the store as at start-up.
void SettingsReaderInput(std::string_view data);
// A touch script for headless runs.
void TouchScriptInput(std::string_view data);
// A scene file played as a duel for a few hundred frames, by the built-in player and a touch
// script: the file's own after a line "#touches" at its end, or a standard one of taps, a held
// drag and a burst. Leading "--set ..." lines are applied as overrides, to the shipped scene when
// no scene text follows them. Positions and speeds stay finite, and while the arena is the shipped
// one a bottle that starts inside it stays inside.
void SceneRunInput(std::string_view data);

// libFuzzer's side: runs one input and aborts on a finding, so the fuzzer keeps the input.
int RunFuzzInput(void (*target)(std::string_view), const uint8_t* data, std::size_t size);

}  // namespace fuzz
