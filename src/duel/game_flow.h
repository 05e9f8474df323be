#pragma once

#include "util/current_instance.h"

class Bottle;

// What the bottles, the screens and the arena read of the game that runs the duel: its flags and
// its two bottles. The game manager sits above them all; it publishes itself here when it is
// created, so that they need nothing of it but this.
class GameFlow {
 public:
  virtual ~GameFlow() = default;
  virtual bool HasGameStarted() const = 0;
  virtual bool HasGameFinished() const = 0;
  virtual bool PlayerWon() const = 0;
  virtual int CurrentLevel() const = 0;
  virtual Bottle* PlayerBottle() const = 0;
  virtual Bottle* BotBottle() const = 0;

  // The game created last; none before one is or once it is destroyed.
  static const GameFlow* Current() { return CurrentInstance<GameFlow>::Get(); }

 protected:
  void Publish(engine::Component& self) { CurrentInstance<GameFlow>::Publish(self, *this); }
};
