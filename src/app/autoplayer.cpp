/*
 * Turns the state of the duel into at most one queued pointer event per frame: a pending release
 * goes first, otherwise a press if the snapshot calls for one.
 */
#include "app/autoplayer.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "app/duel_state.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"

namespace app {

void Autoplayer::BeforeFrame(const engine::Scene& scene) {
  const glm::vec2 centre(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
  if (pressed_) {
    engine::Input::QueuePointer({engine::PointerEvent::Kind::Up, 0, centre});
    pressed_ = false;
    return;
  }
  const DuelSnapshot s = BottlesOfDuel(scene);
  if (s.finished || !s.player.present || !s.bot.present)
    return;
  const double now = engine::Time::Now();
  if (now - lastTap_ < kMinTapGap)
    return;
  bool tap = !s.started;
  if (!tap) {
    // The cosine falls as the angle grows, so within 12 degrees means a cosine of at least about
    // 0.978. The length check avoids a division by zero when the bottles share a position.
    const glm::vec2 toBot(s.bot.pos.x - s.player.pos.x, s.bot.pos.y - s.player.pos.y);
    const glm::vec2 up(s.player.up.x, s.player.up.y);
    const float lengths = glm::length(toBot) * glm::length(up);
    tap = lengths > 1e-6f && glm::dot(toBot, up) / lengths >= std::cos(glm::radians(kAimDegrees));
  }
  if (!tap)
    return;
  engine::Input::QueuePointer({engine::PointerEvent::Kind::Down, 0, centre});
  pressed_ = true;
  lastTap_ = now;
}

}  // namespace app
