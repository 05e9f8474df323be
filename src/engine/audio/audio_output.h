#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/wav_file.h"

// OpenAL's handles, as alc.h names them, so that this header does not pull OpenAL in.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace engine {

// The sound card's side, on OpenAL Soft: the default output device, a listener at the origin,
// the sounds' buffers and a fixed pool of voices made when it opens, so that playing allocates
// nothing and a burst of hits takes over the oldest voice instead of failing.
class AudioOutput {
 public:
  // Opens the default output device; nullptr, with the reason in `error`, when none opens.
  static std::unique_ptr<AudioOutput> Open(int voices, std::string& error);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // A buffer for the sound; 0 when the device refuses it.
  unsigned AddBuffer(const PcmSound& sound);
  // Starts the buffer on a free voice, or on the one started longest ago when all are busy.
  // gain is linear, pitch a rate factor, pan from -1 (left) to 1 (right).
  void Play(unsigned buffer, float gain, float pitch, float pan);
  void StopAll();
  void SetMasterGain(float gain);
  // Seconds of sound the device has mixed since it opened; negative when it cannot say.
  double Clock() const;
  int voices() const { return static_cast<int>(sources_.size()); }
  int busyVoices() const;

 private:
  AudioOutput(ALCdevice_struct* device, ALCcontext_struct* context);

  ALCdevice_struct* device_;
  ALCcontext_struct* context_;
  std::vector<unsigned> sources_;
  std::vector<uint64_t> startedAt_;  // play serial of each voice's current sound
  uint64_t serial_ = 0;
  std::vector<unsigned> buffers_;
  void* clockFn_ = nullptr;
};

}  // namespace engine
