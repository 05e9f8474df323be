#include "presentation/level_progress_bar.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "duel/game_flow.h"
#include "engine/core/time.h"
#include "engine/scene/registry.h"
#include "util/range_codecs.h"

float LevelProgressBar::Progress() const {
  const float span = indicatorRange.max - indicatorRange.min;
  if (!indicator || span == 0)
    return 0;
  // With ends -330 and 330, a marker at 165 gives 495 / 660 = 0.75. Swapped ends work too, since
  // both differences change sign.
  return std::clamp((indicator->anchoredPosition.x - indicatorRange.min) / span, 0.0f, 1.0f);
}

void LevelProgressBar::OnStart() {
  // Set directly, so the bar does not grow from the scene's fill amount at start.
  if (fill)
    fill->fillAmount = Progress();
}

void LevelProgressBar::OnFrame() {
  if (fill) {
    const float t = std::clamp(engine::Time::DeltaTime() * fillSpeed, 0.0f, 1.0f);
    fill->fillAmount += (Progress() - fill->fillAmount) * t;
  }
  const GameFlow* game = GameFlow::Current();
  if (!game)
    return;
  if (thisLevelText)
    thisLevelText->text = std::to_string(game->CurrentLevel());
  if (nextLevelText)
    // Widened: the stored level may be the largest int.
    nextLevelText->text = std::to_string(static_cast<int64_t>(game->CurrentLevel()) + 1);
}

void LevelProgressBar::Register(engine::Registry& r) {
  r.Add<LevelProgressBar>("LevelProgressBar")
      .Field("indicator", &LevelProgressBar::indicator)
      .Required()
      .Field("indicatorRange", &LevelProgressBar::indicatorRange)
      .Field("fill", &LevelProgressBar::fill)
      .Field("thisLevelText", &LevelProgressBar::thisLevelText)
      .Field("nextLevelText", &LevelProgressBar::nextLevelText)
      .Field("fillSpeed", &LevelProgressBar::fillSpeed);
}
