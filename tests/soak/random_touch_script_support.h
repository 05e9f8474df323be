#pragma once

#include <cstdint>
#include <string>

namespace soak {

// A random touch script in the --input format, lasting `seconds` of game time: taps, holds,
// drags, a second finger beside the first, bursts of quick presses, clicks and long idle
// spells, anywhere on a screen of the given size. The same seed gives the same text, and the
// text is what replays the duel, so nothing else about the run has to be kept.
std::string RandomTouchScript(uint64_t seed, int screenWidth, int screenHeight, double seconds);

}  // namespace soak
