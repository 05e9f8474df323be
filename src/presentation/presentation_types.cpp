/*
 * Registers the camera controller and the UI manager so that scene data can set their fields and
 * call their methods by name. Required marks the field just before it, and the strings are the
 * keys which that data has to match, whatever the C++ members are called.
 */
#include "game/game_types.h"
#include "presentation/camera_controller.h"
#include "presentation/ui_manager.h"
#include "util/enum_mask_attribute.h"

namespace Mirthwell {

void RegisterPresentationTypes(engine::Registry& r) {
  // `followFlags` pairs each name with its enumerator, so its order is free, unlike the Enum
  // lists, which go by position. FieldOfView goes through a getter and a setter instead of a
  // member pointer.
  r.Add<CameraController>("CameraController")
      .Field("enableFollow", &CameraController::enableFollow)
      .Field("target", &CameraController::target)
      .Field("child", &CameraController::child)
      .Enum("updateMode", &CameraController::updateMode, {"Frame", "PhysicsStep", "AfterFrame"})
      .Field("smoothSpeed", &CameraController::smoothSpeed)
      .Field("offset", &CameraController::offset)
      .Enum("followSpace", &CameraController::followSpace, {"World", "Self"})
      .Enum("method", &CameraController::method, {"Lerp", "SmoothDamp"})
      .Flags("followFlags", &CameraController::followFlags,
             {{"X", CameraController::X},
              {"Y", CameraController::Y},
              {"Z", CameraController::Z},
              {"AngleX", CameraController::AngleX},
              {"AngleY", CameraController::AngleY},
              {"AngleZ", CameraController::AngleZ}})
      .Attribute(EnumMaskAttribute())
      .Property("FieldOfView", &CameraController::FieldOfView, &CameraController::SetFieldOfView);
  // Whether `mainMenuUI` counts as filled is decided by its codec's IsEmpty: an empty `coinsText`
  // passes, a missing level label or vibrations toggle does not. `finishDelay` is also read by
  // SoundBank, which holds back the win and lose stingers by the same time.
  r.Add<UIManager>("UIManager")
      .Field("mainMenu", &UIManager::mainMenu)
      .Required()
      .Field("inputCanvas", &UIManager::inputCanvas)
      .Required()
      .Field("hudMenu", &UIManager::hudMenu)
      .Required()
      .Field("gameWinMenu", &UIManager::gameWinMenu)
      .Required()
      .Field("gameLoseMenu", &UIManager::gameLoseMenu)
      .Required()
      .Field("worldCanvas", &UIManager::worldCanvas)
      .Field("mainMenuUI", &UIManager::mainMenuUI)
      .Required()
      .Field("hudUI", &UIManager::hudUI)
      .Required()
      .Field("finishDelay", &UIManager::finishDelay)
      .Method("UpdateVibrations", &UIManager::UpdateVibrations)
      .Method("SetProgress", &UIManager::SetProgress)
      .Method("SetLevel", &UIManager::SetLevel)
      .Method("ReloadScene", &UIManager::ReloadScene)
      .Method("OnGameStart", &UIManager::OnGameStart)
      .Method("OnGameWin", &UIManager::OnGameWin)
      .Method("OnGameLose", &UIManager::OnGameLose);
}

}  // namespace Mirthwell
