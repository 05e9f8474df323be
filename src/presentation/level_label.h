#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace engine {
class Registry;
}

// Writes the duel's level number into a label, between a prefix and a suffix ("LEVEL 4
// CLEARED"), for the panels that name the level besides the main menu.
class LevelLabel : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  engine::Handle<engine::Text> text;
  std::string prefix = "LEVEL ";
  std::string suffix;

  void OnEnable() override;
  void OnFrame() override;

 private:
  void Write();
};
