#pragma once

// The frames of won duels, for the benchmarks of the win frame: each duel's win frame, its
// ordinary frames and its hit frames (a strike cost a bottle hit points, as the winning one
// does), and the figures printed from them, medians over the duels.
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "duel/bot_controller.h"
#include "duel/player_controller.h"

namespace bench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Strikes so far in the running duel, of both bottles: a frame that raises it is a hit frame.
inline int Strikes() {
  const PlayerController* player = PlayerController::Instance();
  const BotController* bot = BotController::Instance();
  return (player ? player->Hits() : 0) + (bot ? bot->Hits() : 0);
}

class WinFrames {
 public:
  // One duel's frames in seconds; false (and left out) for a duel not won (win <= 0) or without
  // ordinary and hit frames to compare.
  bool Add(double win, const std::vector<double>& ordinary, const std::vector<double>& hits) {
    if (win <= 0 || ordinary.empty() || hits.empty())
      return false;
    wins_.push_back(win);
    frames_.push_back(Median(ordinary));
    hitFrames_.push_back(Median(hits));
    ratios_.push_back(win / frames_.back());
    hitRatios_.push_back(win / hitFrames_.back());
    return true;
  }
  // "won", "win_frame_<unit>", "frame_<unit>", "hit_frame_<unit>", "ratio" (win frame over
  // ordinary frames) and "ratio_hit" (over hit frames); `scale` turns seconds into the unit.
  void Report(benchmark::State& state, const std::string& unit, double scale) const {
    state.counters["won"] = static_cast<double>(wins_.size());
    state.counters["win_frame_" + unit] = Median(wins_) * scale;
    state.counters["frame_" + unit] = Median(frames_) * scale;
    state.counters["hit_frame_" + unit] = Median(hitFrames_) * scale;
    state.counters["ratio"] = Median(ratios_);
    state.counters["ratio_hit"] = Median(hitRatios_);
  }

 private:
  std::vector<double> wins_, frames_, hitFrames_, ratios_, hitRatios_;
};

}  // namespace bench
