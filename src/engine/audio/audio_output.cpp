/*
 * Plays 16-bit sounds through OpenAL: Open() sets up the device, context, listener and voices,
 * AddBuffer() uploads a sound and Play() puts it on a voice. sources_ and startedAt_ run in
 * parallel, one entry per voice, and the rising serial_ tells which voice started first. OpenAL
 * holds an error until it is read, so alGetError() is called once to clear it before the calls
 * whose outcome is checked.
 */
#include "engine/audio/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// ALSA prints a screenful to stderr on a machine without a sound card; what it says belongs in
// the debug log, with our one warning line standing for it.
void AlsaToLog(const char*, int, const char*, int, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Writes at most 511 characters and a terminator, so a longer message is cut short.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::Debug("audio", std::string("alsa: ") + text);
}

// Has to run before the first OpenAL call, because the log level is not read again later.
void QuietLibraries() {
  // OpenAL Soft reads its log level once, at its first call; a player's own setting stands.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // The same library OpenAL Soft loads for its ALSA output, when the machine has it.
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // Looked up at run time, so the program needs no link to ALSA; without the symbol nothing is
    // set.
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(&AlsaToLog);
  }
}

// Owns the device and context from construction on. Open() fills in the rest afterwards, so the
// destructor also has to handle an object without voices.
class OpenAlOutput final : public AudioOutput {
 public:
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ~OpenAlOutput() override;
  unsigned AddBuffer(const PcmSound& sound) override;
  void Play(unsigned buffer, float gain, float pitch, float pan) override;
  void StopAll() override;
  void SetMasterGain(float gain) override;
  double Clock() const override;
  int voices() const override { return static_cast<int>(sources_.size()); }
  int busyVoices() const override;

 private:
  friend class AudioOutput;
  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<unsigned> sources_;
  std::vector<uint64_t> startedAt_;  // play serial of each voice's current sound
  // Raised before it is stored, so a 0 in startedAt_ means the voice has not played yet.
  uint64_t serial_ = 0;
  std::vector<unsigned> buffers_;
  // The extension's clock function, or null when the device lacks it; Clock() then returns -1.
  void* clockFn_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(int voices, std::string& error) {
  QuietLibraries();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no audio output device opens";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  // Either call may fail: only the second failure leaves a context to destroy, but the device is
  // closed in both cases.
  if (!context || !alcMakeContextCurrent(context)) {
    error = "the audio device gives no context";
    if (context)
      alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // From here on `out` owns the device and context, so an early return releases them through the
  // destructor.
  auto out = std::make_unique<OpenAlOutput>(device, context);
  // Sounds are placed by pan alone: no fading with distance.
  alDistanceModel(AL_NONE);
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerf(AL_GAIN, 1);
  // At least one voice even when fewer are asked for, since Play() uses voice 0 without checking
  // that it exists.
  out->sources_.resize(static_cast<std::size_t>(std::max(voices, 1)));
  alGetError();
  alGenSources(static_cast<ALsizei>(out->sources_.size()), out->sources_.data());
  if (alGetError() != AL_NO_ERROR) {
    // No sources were generated, so the list is emptied to keep the destructor from stopping and
    // deleting names that do not exist.
    out->sources_.clear();
    error = "the audio device gives no voices";
    return nullptr;
  }
  out->startedAt_.assign(out->sources_.size(), 0);
  for (unsigned s : out->sources_)
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock"))
    out->clockFn_ = alcGetProcAddress(device, "alcGetInteger64vSOFT");
  return out;
}

OpenAlOutput::~OpenAlOutput() {
  if (!sources_.empty()) {
    StopAll();
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
  }
  // Buffers go after the sources, because OpenAL refuses to delete a buffer that is still attached
  // to one.
  if (!buffers_.empty())
    alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  // A context must not be current when it is destroyed, and the device can close only once its
  // contexts are gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

unsigned OpenAlOutput::AddBuffer(const PcmSound& sound) {
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR)
    return 0;
  // The size is in bytes, so 1000 samples are passed as 2000. Any channel count other than 2 is
  // uploaded as mono.
  alBufferData(buffer, sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
               sound.samples.data(), static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)),
               sound.rate);
  if (alGetError() != AL_NO_ERROR) {
    // The name was already generated, so it is given back before the refusal is reported as 0.
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  buffers_.push_back(buffer);
  return buffer;
}

void OpenAlOutput::Play(unsigned buffer, float gain, float pitch, float pan) {
  std::size_t voice = 0;
  // Takes the first voice that is not playing and meanwhile tracks the lowest serial among the
  // busy ones. If three voices are all playing with serials 7, 4 and 9, voice 1 is taken over.
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      voice = i;
      break;
    }
    if (startedAt_[i] < startedAt_[voice])
      voice = i;
  }
  const ALuint s = sources_[voice];
  // OpenAL does not let a playing source change its buffer, so a voice that is taken over has to
  // stop first.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(s, AL_GAIN, std::max(gain, 0.0f));
  alSourcef(s, AL_PITCH, std::clamp(pitch, 0.25f, 4.0f));
  // A point on the unit circle in front of the listener: OpenAL pans it between the speakers.
  const float x = std::clamp(pan, -1.0f, 1.0f);
  // A pan of 0 gives (0, 0, -1), straight ahead, and 1 gives (1, 0, 0), fully right. The clamp
  // above keeps the square root's argument from going negative.
  alSource3f(s, AL_POSITION, x, 0, -std::sqrt(1 - x * x));
  alSourcePlay(s);
  startedAt_[voice] = ++serial_;
}

void OpenAlOutput::StopAll() {
  for (unsigned s : sources_)
    alSourceStop(s);
}

void OpenAlOutput::SetMasterGain(float gain) {
  // Set on the listener, so it scales every voice, including those already playing, on top of its
  // own gain.
  alListenerf(AL_GAIN, std::max(gain, 0.0f));
}

double OpenAlOutput::Clock() const {
  if (!clockFn_)
    return -1;
  ALCint64SOFT nanoseconds = 0;
  reinterpret_cast<LPALCGETINTEGER64VSOFT>(clockFn_)(device_, ALC_DEVICE_CLOCK_SOFT, 1,
                                                     &nanoseconds);
  return static_cast<double>(nanoseconds) * 1e-9;
}

int OpenAlOutput::busyVoices() const {
  int busy = 0;
  for (unsigned s : sources_) {
    ALint state = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    busy += state == AL_PLAYING ? 1 : 0;
  }
  return busy;
}

}  // namespace engine
