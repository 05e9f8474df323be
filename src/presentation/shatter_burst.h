#pragma once

#include "engine/core/component.h"

namespace engine {
class Registry;
}

// Sends the pieces of a shattered bottle flying apart. On the shattered bottle's object: the
// pieces are its direct children with rigid bodies. In the frame it is shown it plays the
// particle systems on its own object (the splash, the flash); at the first physics step after
// that (the break has just set the pieces loose with the bottle's velocity) each loose piece gets
// a push away from the bottle's centre, a little lift and a tumble, so the glass bursts outwards
// instead of dropping as one block. Its spread is fixed by the piece's order, not drawn from the
// game's generator, so a replayed duel breaks the same way. The scene's load shows the object
// before the bottle hides it, so both wait for a frame or a step in which it is still shown.
class ShatterBurst : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  float outwardSpeed = 3.5f;  // units per second, away from the centre
  float lift = 2.5f;          // units per second, upwards
  float tumble = 9;           // radians per second at most

  void OnEnable() override { m_Show = m_Push = true; }
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  bool m_Show = false;
  bool m_Push = false;
};
