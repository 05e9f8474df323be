#include "game/game_types.h"
#include "presentation/camera_controller.h"

namespace Mirthwell {

void RegisterPresentationTypes(engine::Registry& r) {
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
      .Property("FieldOfView", &CameraController::FieldOfView, &CameraController::SetFieldOfView);
}

}  // namespace Mirthwell
