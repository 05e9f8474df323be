#include "engine/audio/audio.h"

#include <algorithm>
#include <utility>

#include "engine/audio/audio_output.h"
#include "engine/core/context.h"
#include "engine/core/log.h"

namespace engine {
Audio::Audio() {
  played_.reserve(64);
}

// Defined here because deleting output_ needs the complete AudioOutput, which the header only
// declares.
Audio::~Audio() = default;

Audio& Audio::Current() {
  return Context::Current().Get<Audio>();
}

Audio* Audio::SetCurrent(Audio* audio) {
  return Context::Current().Use<Audio>(audio);
}

Audio::ClipId Audio::Clip(std::string_view name) {
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].name == name)
      return static_cast<ClipId>(i);
  }
  clips_.push_back({std::string(name), 0});
  if (loadSound_)
    clips_.back().buffer = loadSound_(clips_.back().name);
  return static_cast<ClipId>(clips_.size() - 1);
}

bool Audio::HasSound(ClipId clip) const {
  return clip >= 0 && static_cast<std::size_t>(clip) < clips_.size() &&
         clips_[static_cast<std::size_t>(clip)].buffer != 0;
}

void Audio::Play(ClipId clip, float gain, float pitch, float pan, float pitchJitter) {
  if (!enabled_ || clip < 0 || static_cast<std::size_t>(clip) >= clips_.size())
    return;
  if (pitchJitter > 0) {
    // The draw is scaled to 0..1 and then to -1..1: with a jitter of 0.1, a unit of 0.25
    // multiplies the pitch by 0.95.
    const float unit = static_cast<float>(random_() - random_.min()) /
                       static_cast<float>(random_.max() - random_.min());
    pitch *= 1 + pitchJitter * (2 * unit - 1);
  }
  const ClipEntry& entry = clips_[static_cast<std::size_t>(clip)];
  const double at = DeviceClock();
  if (output_ && entry.buffer != 0)
    output_->Play(entry.buffer, gain, pitch, pan);
  if (recording_)
    played_.push_back({entry.name, gain, pitch, pan, at});
}

void Audio::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled && output_)
    output_->StopAll();
}

void Audio::SetMasterGain(float gain) {
  // Kept without a device too, since Open() passes it to the one it opens.
  masterGain_ = std::max(gain, 0.0f);
  if (output_)
    output_->SetMasterGain(masterGain_);
}

double Audio::DeviceClock() const {
  return output_ ? output_->Clock() : -1;
}

void Audio::SetRecording(bool recording) {
  recording_ = recording;
  if (!recording)
    played_.clear();
}

void Audio::TakePlayed(std::vector<PlayedSound>& out) {
  out.clear();
  out.swap(played_);
  // The caller's old buffer becomes the next one, so steady recording allocates nothing.
  played_.clear();
}

}  // namespace engine
