#pragma once

#include "util/current_instance.h"

// The arena's fixed top and half-width, which the bot's launches keep clear of. The level manager
// above the duel publishes itself here when it is created.
class ArenaEdges {
 public:
  virtual ~ArenaEdges() = default;
  virtual float TopEdgeY() const = 0;
  virtual float RightEdgeX() const = 0;

  // The level manager created last; none before one is or once it is destroyed.
  static const ArenaEdges* Current() { return CurrentInstance<ArenaEdges>::Get(); }

 protected:
  void Publish(engine::Component& self) { CurrentInstance<ArenaEdges>::Publish(self, *this); }
};
