/*
 * Gives the engine's registry the names under which scene data reaches the presentation
 * components. Each Add begins one type, and Required or Attribute refines the field named just
 * before it, so order within a chain matters. The strings are the lasting keys while the member
 * pointers are the C++ side: a member can be renamed freely, but a changed string no longer
 * matches data written with the old one.
 */
#include "game/game_types.h"
#include "presentation/coin.h"
#include "presentation/enable_notifier.h"
#include "presentation/level_label.h"
#include "presentation/level_progress_bar.h"
#include "presentation/panel_fade.h"
#include "presentation/particle_init.h"
#include "presentation/positioner.h"
#include "presentation/ripple_generator.h"
#include "presentation/rotator.h"
#include "presentation/smooth_follow.h"
#include "presentation/temp_world_canvas.h"
#include "presentation/theme_manager.h"
#include "presentation/transform_animator.h"
#include "util/curve_editor_attribute.h"
#include "util/range_codecs.h"

namespace Mirthwell {

void RegisterLookTypes(engine::Registry& r) {
  r.Add<LevelLabel>("LevelLabel")
      .Field("text", &LevelLabel::text)
      .Required()
      .Field("prefix", &LevelLabel::prefix)
      .Field("suffix", &LevelLabel::suffix);
  // `slide` may stay empty: PanelFade::Apply then changes only the group's alpha.
  r.Add<PanelFade>("PanelFade")
      .Field("group", &PanelFade::group)
      .Required()
      .Field("slide", &PanelFade::slide)
      .Field("duration", &PanelFade::duration)
      .Field("slideDistance", &PanelFade::slideDistance);
  r.Add<LevelProgressBar>("LevelProgressBar")
      .Field("indicator", &LevelProgressBar::indicator)
      .Required()
      .Field("indicatorRange", &LevelProgressBar::indicatorRange)
      .Field("fill", &LevelProgressBar::fill)
      .Field("thisLevelText", &LevelProgressBar::thisLevelText)
      .Field("nextLevelText", &LevelProgressBar::nextLevelText)
      .Field("fillSpeed", &LevelProgressBar::fillSpeed);
  r.Add<ThemeManager>("ThemeManager")
      .Field("useTestTheme", &ThemeManager::useTestTheme)
      .Field("testThemeIndex", &ThemeManager::testThemeIndex)
      .Field("themeMaterials", &ThemeManager::themeMaterials)
      .Method("ApplyTheme", &ThemeManager::ApplyTheme)
      .Method("ChangeThemeColor", &ThemeManager::ChangeThemeColor);

  // No handle here is marked Required: Spawn and ShowPanel test the ones they use and skip their
  // work when one is empty. The five methods take no arguments, so a binding needs only the name.
  r.Add<ParticleInit>("ParticleInit")
      .Field("smoke", &ParticleInit::smoke)
      .Field("target", &ParticleInit::target)
      .Field("FireWorkTarget", &ParticleInit::FireWorkTarget)
      .Field("WinEffectTarget", &ParticleInit::WinEffectTarget)
      .Field("canvas", &ParticleInit::canvas)
      .Field("FireWork", &ParticleInit::FireWork)
      .Field("Winnefect1", &ParticleInit::Winnefect1)
      .Field("Winnefect2", &ParticleInit::Winnefect2)
      .Field("Winnefect3", &ParticleInit::Winnefect3)
      .Field("Panel", &ParticleInit::Panel)
      .Method("Fire", &ParticleInit::Fire)
      .Method("FireWorks", &ParticleInit::FireWorks)
      .Method("Win1", &ParticleInit::Win1)
      .Method("Win2", &ParticleInit::Win2)
      .Method("Win3", &ParticleInit::Win3);

  r.Add<Coin>("Coin")
      .Field("coinParticle", &Coin::coinParticle)
      .Required()
      .Field("coll", &Coin::coll)
      .Required()
      .Field("meshh", &Coin::meshh)
      .Required();

  // The enumerator names come as bare lists, so position alone ties a string to a value:
  // "Rotation" is third and has to match the third enumerator. Reordering a list or its enum
  // without the other changes what existing data means. Required and Attribute below both belong
  // to `animationCurve`.
  r.Add<TransformAnimator>("TransformAnimator")
      .Enum("targetProperty", &TransformAnimator::targetProperty,
            {"None", "Position", "Rotation", "Scale"})
      .Enum("affectedAxis", &TransformAnimator::affectedAxis, {"X", "Y", "Z"})
      .Field("timeOffset", &TransformAnimator::timeOffset)
      .Field("animateOnAwake", &TransformAnimator::animateOnAwake)
      .Field("animationTime", &TransformAnimator::animationTime)
      .Field("valueRange", &TransformAnimator::valueRange)
      .Field("animationCurve", &TransformAnimator::animationCurve)
      .Required()
      .Attribute(CurveEditorAttribute(0, 0, 1, 1))
      .Method("StartAnimating", &TransformAnimator::StartAnimating)
      .Method("StopAnimating", &TransformAnimator::StopAnimating);

  // The axis is multiplied by the speed without being normalised, so its length counts: an axis of
  // (0, 2, 0) at speed 30 turns 60 degrees in a second.
  r.Add<Rotator>("Rotator")
      .Field("rotationAxis", &Rotator::rotationAxis)
      .Field("rotationSpeed", &Rotator::rotationSpeed);

  r.Add<SmoothFollow>("SmoothFollow")
      .Field("target", &SmoothFollow::target)
      .Field("smoothSpeed", &SmoothFollow::smoothSpeed)
      .Field("offset", &SmoothFollow::offset);

  // `offset` is added to the target's world position, so it keeps its direction when the target
  // turns.
  r.Add<Positioner>("Positioner")
      .Field("target", &Positioner::target)
      .Field("offset", &Positioner::offset);

  r.Add<TempWorldCanvas>("TempWorldCanvas");

  // `MaxAmount` takes effect at the next GenerateRippleEffect, which copies it into the running
  // strength; `Friction` is read every frame, so changing it alters a ripple that is already
  // fading.
  r.Add<RippleGenerator>("RippleGenerator")
      .Field("RippleMaterial", &RippleGenerator::RippleMaterial)
      .Required()
      .Field("MaxAmount", &RippleGenerator::MaxAmount)
      .Field("Friction", &RippleGenerator::Friction)
      .Field("ripplePosition", &RippleGenerator::ripplePosition)
      .Method("GenerateRippleEffect", &RippleGenerator::GenerateRippleEffect);

  r.Add<EnableNotifier>("EnableNotifier").Field("onEnable", &EnableNotifier::onEnable);
}

}  // namespace Mirthwell
