#include "presentation/sound_bank.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/registry.h"
#include "presentation/ui_manager.h"

void SoundBank::OnCreate() {
  CurrentInstance<SoundBank>::Publish(*this, *this);
  SoundCuePlayer::Publish(*this);
  const CueSound* sounds[kSlotCount] = {&playerLaunch, &botLaunch, &headHit, &bodyBump,
                                        &knock,        &shatter,   &coin,    &button,
                                        &toggle,       &win,       &lose};
  engine::Audio& audio = engine::Audio::Current();
  for (int i = 0; i < kSlotCount; ++i) {
    m_Slots[i].sound = sounds[i];
    m_Slots[i].clip = sounds[i]->clip.empty() ? -1 : audio.Clip(sounds[i]->clip);
  }
}

void SoundBank::OnStart() {
  m_Started = true;
}

void SoundBank::OnDestroy() {
  CurrentInstance<SoundBank>::Withdraw(*this);
  SoundCuePlayer::Withdraw(*this);
}

void SoundBank::Play(Mirthwell::SoundCue cue, float strength, const glm::vec3& at) {
  // The cast works because the duel's cues hold the first slots in the same order as SoundCue.
  Start(static_cast<SlotIndex>(cue), strength, Pan(at));
}

void SoundBank::PlayButton() {
  if (m_Started)
    Start(kButton, 1, 0);
}

void SoundBank::PlayToggle(bool) {
  if (m_Started)
    Start(kToggle, 1, 0);
}

void SoundBank::OnGameWin() {
  const UIManager* ui = UIManager::Instance();
  // Without a UI manager there is no panel to wait for, so the delay is 0.
  StartSequence(Stinger(kWin, ui ? ui->finishDelay : 0));
}

void SoundBank::OnGameLose() {
  const UIManager* ui = UIManager::Instance();
  StartSequence(Stinger(kLose, ui ? ui->finishDelay : 0));
}

engine::Sequence SoundBank::Stinger(SlotIndex index, float delay) {
  co_await engine::Wait(delay);
  Start(index, 1, 0);
}

float SoundBank::Pan(const glm::vec3& at) const {
  // Written as a negation so that NaN is turned away along with zero and negative widths.
  if (!(panWidth > 0))
    return 0;
  // With a width of 6 and an amount of 0.6, x = 3 pans 0.3 and x = -12 stops at -0.6.
  return std::clamp(at.x / panWidth, -1.0f, 1.0f) * std::clamp(panAmount, 0.0f, 1.0f);
}

void SoundBank::Start(SlotIndex index, float strength, float pan) {
  Slot& slot = m_Slots[index];
  // A slot with an empty clip name holds -1 and stays silent.
  if (!slot.sound || slot.clip < 0)
    return;
  const CueSound& s = *slot.sound;
  strength = std::clamp(strength, 0.0f, 1.0f);
  if (strength < s.minStrength)
    return;
  const double now = engine::Time::Now();
  // The interval is kept per slot, so a rapid cue holds back its own repeats and not other sounds.
  if (now - slot.lastStart < s.minInterval)
    return;
  engine::Audio& audio = engine::Audio::Current();
  if (!audio.enabled())
    return;
  // Stamped only once every check has passed, so a rejected request does not delay the next one.
  slot.lastStart = now;
  // `x` is the value at strength 0 and `y` at strength 1: a gain of (0.2, 1) at strength 0.5 plays
  // at 0.6.
  const float gain = s.gain.x + (s.gain.y - s.gain.x) * strength;
  const float pitch = s.pitch.x + (s.pitch.y - s.pitch.x) * strength;
  audio.Play(slot.clip, gain, pitch, pan, s.jitter);
}

void SoundBank::Register(engine::Registry& r) {
  r.Add<SoundBank>("SoundBank")
      .Field("playerLaunch", &SoundBank::playerLaunch)
      .Field("botLaunch", &SoundBank::botLaunch)
      .Field("headHit", &SoundBank::headHit)
      .Field("bodyBump", &SoundBank::bodyBump)
      .Field("knock", &SoundBank::knock)
      .Field("shatter", &SoundBank::shatter)
      .Field("coin", &SoundBank::coin)
      .Field("button", &SoundBank::button)
      .Field("toggle", &SoundBank::toggle)
      .Field("win", &SoundBank::win)
      .Field("lose", &SoundBank::lose)
      .Field("panWidth", &SoundBank::panWidth)
      .Field("panAmount", &SoundBank::panAmount)
      .Method("PlayButton", &SoundBank::PlayButton)
      .Method("PlayToggle", &SoundBank::PlayToggle)
      .Method("OnGameWin", &SoundBank::OnGameWin)
      .Method("OnGameLose", &SoundBank::OnGameLose);
}
