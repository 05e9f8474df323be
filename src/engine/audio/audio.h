#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioOutput;

// A sound that was started, or that would have been without a device: what the trace shows.
struct PlayedSound {
  std::string_view name;  // the clip's name, valid while the Audio lives
  float gain = 0;
  float pitch = 1;
  float pan = 0;
  // The device's clock when it started, in seconds of mixed sound; negative without a device.
  double deviceTime = -1;
};

// The game's sound: named clips, a master gain and an on/off switch over an output device that
// may be missing. Without a device (headless runs, CI, a machine without sound) everything works
// the same and nothing is heard. Random pitch comes from a generator of its own, so whether
// sound is on changes no draw of the game's generator.
class Audio {
 public:
  using ClipId = int;
  static constexpr int kVoices = 24;

  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The one the run on this thread plays on: the one given to SetCurrent, else the run's own.
  static Audio& Current();
  // Does not take ownership; nullptr goes back to the run's own. Returns the
  // previous one.
  static Audio* SetCurrent(Audio* audio);

  // Opens the default output device and loads the sound of each clip, "<name>.wav" in
  // `soundDir`, once: those named so far now, any named later when it is named. Nothing else in
  // the folder is read. A sound that cannot be loaded (missing, not a regular file, too large,
  // not a WAV) is one warning line and a silent clip. False when no device opens: one warning
  // line, and the game plays on silently.
  bool Open(const std::string& soundDir);
  bool deviceOpen() const { return output_ != nullptr; }

  // The clip of that name, made on first ask (at set-up, not per frame). A clip without a
  // loaded sound still counts as played, silently.
  ClipId Clip(std::string_view name);
  bool HasSound(ClipId clip) const;

  // Starts a clip unless sound is off. gain is linear, pan from -1 (left) to 1 (right); the
  // pitch is multiplied by a random factor in [1 - pitchJitter, 1 + pitchJitter].
  void Play(ClipId clip, float gain, float pitch, float pan, float pitchJitter = 0);

  // On by default. Switching off stops what is playing and starts nothing until switched on.
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  void SetMasterGain(float gain);
  float masterGain() const { return masterGain_; }
  void Seed(uint64_t seed) { random_.seed(static_cast<std::mt19937::result_type>(seed)); }
  // Seconds of sound the device has mixed since it opened; negative without a device.
  double DeviceClock() const;

  // Off by default, so that a run nobody traces keeps nothing.
  void SetRecording(bool recording);
  // The sounds started since the last call, oldest first, into `out` (cleared first).
  void TakePlayed(std::vector<PlayedSound>& out);

 private:
  struct ClipEntry {
    std::string name;
    unsigned buffer = 0;
  };
  std::deque<ClipEntry> clips_;  // a deque, so names stay put for PlayedSound
  std::unique_ptr<AudioOutput> output_;
  // Set by Open, which only the window part links: a clip's sound from the sound folder.
  std::function<unsigned(const std::string& name)> loadSound_;
  bool enabled_ = true;
  float masterGain_ = 1;
  std::mt19937 random_{1};
  bool recording_ = false;
  std::vector<PlayedSound> played_;
};

}  // namespace engine
