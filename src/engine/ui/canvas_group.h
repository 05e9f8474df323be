#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {

class Registry;

// Fades a UI element and everything under it: the painter multiplies every colour's alpha by
// the alphas of the groups above it. Presses are not affected.
class CanvasGroup : public Component {
 public:
  static void Register(Registry& registry);
  float alpha = 1.0f;
  // Seconds of real time that the element, once switched off, is still drawn while it fades
  // away (0: it goes at once). Only the drawing lingers: it is hidden for everything else and
  // takes no presses.
  float fadeOut = 0.0f;

  // The alpha to draw the switched-off element with: from its alpha at the switch-off down to 0
  // over `fadeOut`; 0 once gone, and for an element that was switched off before it was ever on
  // screen (while loading).
  float FadingAlpha() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  int64_t shownFrame_ = -1;
  double hiddenAt_ = -1;
  float alphaAtHide_ = 0;
};

}  // namespace engine
