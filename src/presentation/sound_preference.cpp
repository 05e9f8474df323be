/*
 * Loads the stored sound switch on creation, passes it to the audio engine and the toggle, and
 * stores it again whenever the toggle reports a change.
 */
#include "presentation/sound_preference.h"

#include "engine/audio/audio.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/registry.h"

void SoundPreference::OnCreate() {
  // Loading comes first: setting the toggle from the default could store 1 over a saved 0 when the
  // toggle is wired.
  Apply(engine::SettingsStore::Current().GetInt("sound", 1) != 0);
  // Wired to UpdateSound, a change here stores the same value again.
  if (engine::Toggle* t = toggle.Get())
    t->SetIsOn(m_EnableSound);
}

void SoundPreference::UpdateSound(bool) {
  if (const engine::Toggle* t = toggle.Get())
    Apply(t->isOn());
  engine::SettingsStore& settings = engine::SettingsStore::Current();
  settings.SetInt("sound", m_EnableSound ? 1 : 0);
  settings.Flush();
}

void SoundPreference::Apply(bool enabled) {
  m_EnableSound = enabled;
  engine::Audio::Current().SetEnabled(enabled);
}

void SoundPreference::Register(engine::Registry& r) {
  r.Add<SoundPreference>("SoundPreference")
      .Field("toggle", &SoundPreference::toggle)
      .Required()
      .Method("UpdateSound", &SoundPreference::UpdateSound);
}
