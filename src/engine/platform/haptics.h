#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HapticPreset { RigidImpact, MediumImpact, HeavyImpact };

// Short impact pulses. Every build records what it plays (a debug log line, and the list that
// the per-frame trace takes); window mode adds a backend that rumbles a connected controller.
// While disabled (the player's vibration preference is off) Play does nothing at all.
class Haptics {
 public:
  using Backend = std::function<void(HapticPreset)>;

  Haptics() = default;
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  // The one the run on this thread plays on: the one given to SetCurrent, else the run's own.
  static Haptics& Current();
  // Does not take ownership; nullptr goes back to the run's own. Returns the
  // previous one.
  static Haptics* SetCurrent(Haptics* haptics);

  static const char* PresetName(HapticPreset preset);

  void Play(HapticPreset preset);

  // On by default, as an absent preference counts as on.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

  // Called for every preset played while enabled; empty for none.
  void SetBackend(Backend backend) { backend_ = std::move(backend); }

  // The presets played since the last Take(), oldest first; of those, at most the last
  // kKeptPresets are kept, as nothing takes them while no trace is written.
  static constexpr std::size_t kKeptPresets = 256;
  std::vector<HapticPreset> Take();

 private:
  bool enabled_ = true;
  Backend backend_;
  std::vector<HapticPreset> played_;
};

}  // namespace engine
