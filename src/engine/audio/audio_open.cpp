#include "engine/audio/audio.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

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

  std::error_code ec;
  if (!std::filesystem::is_directory(soundDir, ec)) {
    Log::Warning("audio", "no sounds in " + soundDir + "; the game plays on without sound");
    return true;
  }
  loadSound_ = [this, soundDir](const std::string& name) -> unsigned {
    // A clip's name is data: only a plain file name is looked for, never another folder.
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos) {
      const std::string quoted =
          nlohmann::json(name).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
      Log::Warning("audio", "clip name " + quoted + " is not a sound file name; it stays silent");
      return 0;
    }
    const std::string file = soundDir + "/" + name + ".wav";
    try {
      const unsigned buffer = output_->AddBuffer(LoadWav(file));
      if (buffer == 0)
        Log::Warning("audio", "the device refuses " + file);
      return buffer;
    } catch (const WavError& e) {
      Log::Warning("audio", std::string(e.what()) + "; the game plays on without it");
      return 0;
    }
  };
  for (ClipEntry& clip : clips_)
    clip.buffer = loadSound_(clip.name);
  return true;
}

}  // namespace engine
