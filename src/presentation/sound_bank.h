#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "game/i_game_event_listener.h"
#include "presentation/cue_sound.h"
#include "presentation/sound_cue.h"
#include "util/current_instance.h"

namespace engine {
class Registry;
}

// The game's sounds, on one root object of the scene: what each moment sounds like is its scene
// data, played through the engine's audio. The duel names its moments (PlaySoundCue); the finish
// stingers follow the finish events, after the finish panel's delay so that they arrive with it;
// buttons and toggles call PlayButton and PlayToggle from their notifications.
class SoundBank : public engine::Component,
                  public Mirthwell::IGameEventListener,
                  public Mirthwell::SoundCuePlayer {
 public:
  static void Register(engine::Registry& registry);
  CueSound playerLaunch;
  CueSound botLaunch;
  CueSound headHit;
  CueSound bodyBump;
  CueSound knock;
  CueSound shatter;
  CueSound coin;
  CueSound button;
  CueSound toggle;
  CueSound win;
  CueSound lose;
  // The world x at which a sound sits fully to one side, and how far to that side it goes
  // (0 centre, 1 one speaker only).
  float panWidth = 6;
  float panAmount = 0.6f;

  static SoundBank* Instance() { return CurrentInstance<SoundBank>::Get(); }

  void Play(Mirthwell::SoundCue cue, float strength, const glm::vec3& at) override;
  // Entry points of the UI's notifications; presses while the scene sets itself up are silent.
  void PlayButton();
  void PlayToggle(bool value);

  engine::SceneObject& gameObject() const override { return Component::gameObject(); }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // Reached through the event bus only.
  void OnGameWin();
  void OnGameLose();

 private:
  struct Slot {
    const CueSound* sound = nullptr;
    engine::Audio::ClipId clip = -1;
    double lastStart = -1e9;
  };
  // The duel's cues first, in their own order, then the UI's and the finish's.
  enum SlotIndex {
    kPlayerLaunch,
    kBotLaunch,
    kHeadHit,
    kBodyBump,
    kKnock,
    kShatter,
    kCoin,
    kButton,
    kToggle,
    kWin,
    kLose,
    kSlotCount
  };
  static_assert(kPlayerLaunch == static_cast<int>(Mirthwell::SoundCue::PlayerLaunch) &&
                kCoin == static_cast<int>(Mirthwell::SoundCue::Coin));

  void Start(SlotIndex index, float strength, float pan);
  engine::Sequence Stinger(SlotIndex index, float delay);
  float Pan(const glm::vec3& at) const;

  std::array<Slot, kSlotCount> m_Slots{};
  bool m_Started = false;
};
