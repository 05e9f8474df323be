#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "util/min_max.h"

namespace engine {
class Registry;
}

// The HUD's level track: this level's number at one end, the next at the other, and a fill that
// follows the progress marker the UI manager moves (it reaches the far end on a win), eased so
// the fill is seen to grow.
class LevelProgressBar : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::RectTransform> indicator;
  Mirthwell::MinMax indicatorRange{-330.0f, 330.0f};  // the marker's x at progress 0 and 1
  engine::Handle<engine::Image> fill;
  engine::Handle<engine::Text> thisLevelText;  // may be empty
  engine::Handle<engine::Text> nextLevelText;  // may be empty
  float fillSpeed = 4;  // per second: share of the remaining distance closed each second

  // Where the marker stands between its ends, 0..1.
  float Progress() const;

  void OnStart() override;
  void OnFrame() override;
};
