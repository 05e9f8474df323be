#pragma once

#include <glm/vec3.hpp>

namespace Mirthwell {

// The moments of the duel that are heard. The game says which moment, how strong it was (0 to 1,
// an impact's share of full-strength speed) and where in the world; the sound bank wired in the
// scene decides what that sounds like. Without one, nothing plays.
enum class SoundCue { PlayerLaunch, BotLaunch, HeadHit, BodyBump, Knock, Shatter, Coin };

void PlaySoundCue(SoundCue cue, float strength, const glm::vec3& at);

}  // namespace Mirthwell
