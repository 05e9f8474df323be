#include "presentation/level_label.h"

#include "duel/game_flow.h"
#include "engine/scene/registry.h"

void LevelLabel::OnEnable() {
  Write();
}

void LevelLabel::OnFrame() {
  Write();
}

void LevelLabel::Write() {
  const GameFlow* game = GameFlow::Current();
  if (text && game)
    text->text = prefix + std::to_string(game->CurrentLevel()) + suffix;
}

void LevelLabel::Register(engine::Registry& r) {
  r.Add<LevelLabel>("LevelLabel")
      .Field("text", &LevelLabel::text)
      .Required()
      .Field("prefix", &LevelLabel::prefix)
      .Field("suffix", &LevelLabel::suffix);
}
