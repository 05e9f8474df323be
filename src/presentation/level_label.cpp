#include "presentation/level_label.h"

#include "game/game_manager.h"

void LevelLabel::OnEnable() {
  Write();
}

void LevelLabel::OnFrame() {
  Write();
}

void LevelLabel::Write() {
  const GameManager* gm = GameManager::Instance();
  if (text && gm)
    text->text = prefix + std::to_string(gm->CurrentLevel()) + suffix;
}
