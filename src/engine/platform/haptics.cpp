#include "engine/platform/haptics.h"

#include <string>
#include <utility>

#include "engine/core/context.h"
#include "engine/core/log.h"

namespace engine {
Haptics& Haptics::Current() {
  return Context::Current().Get<Haptics>();
}

Haptics* Haptics::SetCurrent(Haptics* haptics) {
  return Context::Current().Use<Haptics>(haptics);
}

const char* Haptics::PresetName(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::RigidImpact:
      return "RigidImpact";
    case HapticPreset::MediumImpact:
      return "MediumImpact";
    case HapticPreset::HeavyImpact:
      return "HeavyImpact";
  }
  return "?";
}

void Haptics::Play(HapticPreset preset) {
  if (!enabled_)
    return;
  Log::Debug("haptics", PresetName(preset));
  // At 256 entries the oldest 128 go in one erase, so the list restarts at 129 with this preset
  // and the next 127 calls shift nothing.
  if (played_.size() >= kKeptPresets)
    played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(kKeptPresets / 2));
  played_.push_back(preset);
  if (backend_)
    backend_(preset);
}

std::vector<HapticPreset> Haptics::Take() {
  std::vector<HapticPreset> taken;
  taken.swap(played_);
  return taken;
}

}  // namespace engine
