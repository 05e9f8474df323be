#include "app/run_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/duel_state.h"
#include "app/quit_signals.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"

namespace app {
namespace {

// How far from a tick a real frame step may be and still count as one.
constexpr float kOnTime = 0.25f;

}  // namespace

RunLoop::RunLoop(engine::SceneRunner& runner, RunConfig config)
    : runner_(runner), config_(std::move(config)) {
  if (config_.autoplay)
    autoplayer_ = std::make_unique<Autoplayer>();
}

bool RunLoop::Done() const {
  return (config_.replay && frames_ >= config_.replay->frameCount()) ||
         (config_.frames && frames_ + pausedFrames_ >= *config_.frames) ||
         (config_.seconds && engine::Time::Now() >= *config_.seconds - 1e-9) ||
         (config_.untilFinished && DuelFinishShown(runner_.scene()));
}

long RunLoop::Run() {
  last_ = deadline_ = Clock::now();
  // A quit signal ends the run before the next frame, paused or not, as closing the window does.
  while (!Done() && !QuitSignals::Requested()) {
    if (config_.beforeFrame && !config_.beforeFrame())
      break;
    const int fps = engine::Time::TargetFrameRate() > 0 ? engine::Time::TargetFrameRate() : 60;
    const ReplayReader::Frame* played = nullptr;
    try {
      played = config_.replay ? &config_.replay->Next() : nullptr;
    } catch (const ReplayError& e) {
      std::fprintf(stderr, "spinduel: %s\n", e.what());
      replayFailed_ = true;
      break;
    }
    if (played && played->screen)
      engine::Screen::SetSize(played->screen->x, played->screen->y);
    // The engine caps a frame's step; a replay keeps the step as the game saw it.
    const float step =
        played ? played->step : std::clamp(FrameStep(fps), 0.0f, engine::Time::kMaxFrameStep);
    const bool paused = !played && config_.paused && config_.paused();
    if (autoplayer_ && !paused)
      autoplayer_->BeforeFrame(runner_.scene());
    runner_.Frame(step, [this, played] {
      if (config_.touches)
        config_.touches->QueueDue(engine::Time::Now());
      if (played) {
        for (const engine::PointerEvent& e : played->pointers)
          engine::Input::QueuePointer(e);
        for (const std::string& key : played->keys)
          engine::Input::QueueRecordedKey(key);
      }
    });
    if (paused) {
      ++pausedFrames_;
    } else {
      ++frames_;
      if (config_.record)
        config_.record->Frame(frames_, step);
      if (config_.trace)
        config_.trace->Record(frames_, runner_.scene());
    }
    if (config_.afterFrame && !config_.afterFrame(*this))
      break;
    if (config_.realClock)
      Pace(played ? played->step / config_.speed : 1.0 / fps);
  }
  return frames_;
}

float RunLoop::FrameStep(int fps) {
  const float tick = 1.0f / static_cast<float>(fps);
  if (!config_.realClock)
    return tick;
  const auto now = Clock::now();
  const float real = std::chrono::duration<float>(now - last_).count();
  last_ = now;
  // A frame the pacer kept on time is one tick: its jitter is no part of the game, and equal
  // steps let an idle stretch be recorded as one line.
  if (frames_ + pausedFrames_ == 0 || std::fabs(real - tick) <= tick * kOnTime)
    return tick;
  return real;
}

void RunLoop::Pace(double seconds) {
  // Sleep to the next tick, and never try to catch up after a stall.
  deadline_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const auto after = Clock::now();
  if (deadline_ < after)
    deadline_ = after;
  else
    QuitSignals::SleepUntil(deadline_);
}

// The levels come from the caller; the rest is read from the scene, the clock and the counters as
// they stand at the call. "frames" leaves out paused frames.
engine::Json RunLoop::Summary(int levelBefore, int levelAfter) const {
  const DuelSummary summary = SummarizeDuel(runner_.scene());
  return {{"frames", frames_},         {"time", engine::Time::Now()}, {"result", summary.result},
          {"player", summary.player},  {"bot", summary.bot},          {"level_before", levelBefore},
          {"level_after", levelAfter}, {"duels", runner_.loads()}};
}

}  // namespace app
