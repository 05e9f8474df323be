/*
 * Rebuilds the label text on enabling and on every frame, so a level change shows while the panel
 * is open.
 */
#include "presentation/level_label.h"

#include "engine/scene/registry.h"
#include "game/game_manager.h"

void LevelLabel::OnEnable() {
  Write();
}

void LevelLabel::OnFrame() {
  Write();
}

void LevelLabel::Write() {
  const GameManager* gm = GameManager::Instance();
  // Without a game manager the label keeps its present text.
  if (text && gm)
    text->text = prefix + std::to_string(gm->CurrentLevel()) + suffix;
}

void LevelLabel::Register(engine::Registry& r) {
  r.Add<LevelLabel>("LevelLabel")
      .Field("text", &LevelLabel::text)
      .Required()
      .Field("prefix", &LevelLabel::prefix)
      .Field("suffix", &LevelLabel::suffix);
}
