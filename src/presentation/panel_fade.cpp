/*
 * Eases a panel in by turning elapsed time into one progress value that drives both alpha and
 * position. OnCreate has to run before OnEnable, which already moves the panel.
 */
#include "presentation/panel_fade.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/registry.h"

void PanelFade::OnCreate() {
  // The laid-out position is kept before Apply shifts it; read later, it would include the slide's
  // offset.
  if (slide)
    m_Rest = slide->anchoredPosition;
}

void PanelFade::OnEnable() {
  m_Elapsed = 0;
  Apply(0);
}

void PanelFade::OnFrame() {
  if (m_Elapsed >= duration)
    return;
  m_Elapsed += unscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
  Apply(duration > 0 ? m_Elapsed / duration : 1.0f);
}

void PanelFade::Apply(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // At t = 0.5 this gives 1 - 0.125 = 0.875, so with a slideDistance of 120 the panel is 15 units
  // below its rest.
  const float eased = 1 - (1 - t) * (1 - t) * (1 - t);  // quick start, soft landing
  if (group)
    group->alpha = eased;
  if (slide)
    slide->anchoredPosition = m_Rest - glm::vec2(0, slideDistance * (1 - eased));
}

void PanelFade::Register(engine::Registry& r) {
  r.Add<PanelFade>("PanelFade")
      .Field("group", &PanelFade::group)
      .Required()
      .Field("slide", &PanelFade::slide)
      .Field("duration", &PanelFade::duration)
      .Field("slideDistance", &PanelFade::slideDistance)
      .Field("unscaledTime", &PanelFade::unscaledTime);
}
