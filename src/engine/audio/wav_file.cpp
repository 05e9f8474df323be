#include "engine/audio/wav_file.h"

#include <SDL.h>

#include <cstring>

#include "engine/platform/file_ops.h"

namespace engine {

PcmSound LoadWav(const std::string& path) {
  // Read by the game's own reader, so that a pipe, a device or an oversized file is refused
  // before SDL sees a byte of it.
  std::string file;
  if (const int err = FileOps::Posix().ReadFile(path, kMaxWavBytes, file); err != 0)
    throw WavError(path + ": " + FileErrorText(path, err, kMaxWavBytes));
  SDL_AudioSpec wav;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &wav,
                      &data, &length))
    throw WavError(path + ": " + SDL_GetError());
  struct Free {
    Uint8*& data;
    ~Free() { SDL_FreeWAV(data); }
  } owner{data};
  if (wav.channels < 1 || wav.channels > 2)
    throw WavError(path + ": " + std::to_string(wav.channels) + " channels (1 or 2 play)");

  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS,
                                      wav.channels, wav.freq);
  if (built < 0)
    throw WavError(path + ": " + SDL_GetError());
  std::vector<Uint8> work(static_cast<std::size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
  std::memcpy(work.data(), data, length);
  Uint32 bytes = length;
  if (built == 1) {
    cvt.len = static_cast<int>(length);
    cvt.buf = work.data();
    if (SDL_ConvertAudio(&cvt) != 0)
      throw WavError(path + ": " + SDL_GetError());
    bytes = static_cast<Uint32>(cvt.len_cvt);
  }

  PcmSound sound;
  sound.rate = wav.freq;
  sound.channels = wav.channels;
  const std::size_t frameBytes = sizeof(int16_t) * static_cast<std::size_t>(wav.channels);
  sound.samples.resize(bytes / frameBytes * static_cast<std::size_t>(wav.channels));
  std::memcpy(sound.samples.data(), work.data(), sound.samples.size() * sizeof(int16_t));
  if (sound.samples.empty())
    throw WavError(path + ": no samples");
  return sound;
}

}  // namespace engine
