#pragma once

#include <glm/vec3.hpp>

#include "util/current_instance.h"

namespace Mirthwell {

// The moments of the duel that are heard. The game says which moment, how strong it was (0 to 1,
// an impact's share of full-strength speed) and where in the world; the sound bank wired in the
// scene decides what that sounds like. Without one, nothing plays.
enum class SoundCue { PlayerLaunch, BotLaunch, HeadHit, BodyBump, Knock, Shatter, Coin };

// What makes the cues heard: the sound bank, above the duel that raises them, publishes itself
// here when it is created and withdraws when it is destroyed.
class SoundCuePlayer {
 public:
  virtual ~SoundCuePlayer() = default;
  virtual void Play(SoundCue cue, float strength, const glm::vec3& at) = 0;

  static SoundCuePlayer* Current() { return CurrentInstance<SoundCuePlayer>::Get(); }

 protected:
  void Publish(engine::Component& self) { CurrentInstance<SoundCuePlayer>::Publish(self, *this); }
  void Withdraw(const engine::Component& self) { CurrentInstance<SoundCuePlayer>::Withdraw(self); }
};

inline void PlaySoundCue(SoundCue cue, float strength, const glm::vec3& at) {
  if (SoundCuePlayer* player = SoundCuePlayer::Current())
    player->Play(cue, strength, at);
}

}  // namespace Mirthwell
