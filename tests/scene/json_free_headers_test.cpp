// A component's file compiles against the registry and the codec headers without the JSON
// library's definitions, which once took nearly half of a build's time. This file includes no JSON
// header of its own, so it stops building once one of these headers pulls the library in again.
#include <type_traits>

#include "duel/bottle.h"
#include "engine/render/animator.h"
#include "engine/render/material.h"
#include "engine/scene/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "game/game_manager.h"
#include "game/level_band.h"
#include "presentation/cue_sound.h"
#include "presentation/hud_ui.h"
#include "presentation/main_menu_ui.h"
#include "presentation/theme_material.h"
#include "presentation/ui_manager.h"
#include "util/animation_curve.h"
#include "util/range_codecs.h"

namespace {

template <class T, class = void>
constexpr bool kComplete = false;
template <class T>
constexpr bool kComplete<T, std::void_t<decltype(sizeof(T))>> = true;

static_assert(!kComplete<engine::Json>,
              "a component's headers include the JSON library's definitions again");

}  // namespace
