/*
 * Registers the label type on top of Graphic, naming the fields a scene file can set.
 */
#include "engine/ui/text.h"

#include "engine/scene/registry.h"

namespace engine {

void Text::Register(Registry& r) {
  // The alignment names stand in the order of Text::Alignment's enumerators, so the two lists
  // change together.
  r.Add<Text>("Text")
      .Inherit<Graphic>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Enum("alignment", &Text::alignment,
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
             "LowerLeft", "LowerCenter", "LowerRight"})
      .Field("outlineColor", &Text::outlineColor)
      .Field("outlineWidth", &Text::outlineWidth)
      .Field("shadowColor", &Text::shadowColor)
      .Field("shadowOffset", &Text::shadowOffset);
}

}  // namespace engine
