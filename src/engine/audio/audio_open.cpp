#include "engine/audio/audio.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"

// Opening the device is Audio's one step that needs OpenAL and the WAV decoder, so it is built
// with them, into the window part only; everything else of Audio runs headless.
namespace engine {

bool Audio::Open(const std::string& soundDir) {
  if (output_)
    return true;
  std::string error;
  output_ = AudioOutput::Open(kVoices, error);
  if (!output_) {
    Log::Warning("audio", "" + error + "; the game plays on without sound");
    return false;
  }
  output_->SetMasterGain(masterGain_);

  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(soundDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".wav" && it->is_regular_file(ec))
      files.push_back(it->path());
  }
  if (files.empty()) {
    Log::Warning("audio", "no sounds in " + soundDir + "; the game plays on without sound");
    return true;
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    try {
      const unsigned buffer = output_->AddBuffer(LoadWav(file.string()));
      if (buffer == 0)
        Log::Warning("audio", "the device refuses " + file.string());
      clips_[static_cast<std::size_t>(Clip(file.stem().string()))].buffer = buffer;
    } catch (const WavError& e) {
      Log::Warning("audio", e.what());
    }
  }
  return true;
}

}  // namespace engine
