#pragma once

#include <memory>
#include <string>

#include "engine/audio/wav_file.h"

namespace engine {

// The sound card's side, on OpenAL Soft: the default output device, a listener at the origin,
// the sounds' buffers and a fixed pool of voices made when it opens, so that playing allocates
// nothing and a burst of hits takes over the oldest voice instead of failing.
//
// An interface, with OpenAL behind Open(): the game's sound code reaches the device only through
// it, so a headless program links that code without OpenAL, which only the window part loads.
class AudioOutput {
 public:
  // Opens the default output device; nullptr, with the reason in `error`, when none opens.
  static std::unique_ptr<AudioOutput> Open(int voices, std::string& error);
  virtual ~AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // A buffer for the sound; 0 when the device refuses it.
  virtual unsigned AddBuffer(const PcmSound& sound) = 0;
  // Starts the buffer on a free voice, or on the one started longest ago when all are busy.
  // gain is linear, pitch a rate factor, pan from -1 (left) to 1 (right).
  virtual void Play(unsigned buffer, float gain, float pitch, float pan) = 0;
  virtual void StopAll() = 0;
  virtual void SetMasterGain(float gain) = 0;
  // Seconds of sound the device has mixed since it opened; negative when it cannot say.
  virtual double Clock() const = 0;
  virtual int voices() const = 0;
  virtual int busyVoices() const = 0;

 protected:
  AudioOutput() = default;
};

}  // namespace engine
