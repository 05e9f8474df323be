/*
 * Registers the UI components in one call, tying scene file names to members. Fields shared
 * through a base class are added by the two helper templates instead of Inherit, so each type's
 * builder lists them directly. The computed screen rectangle has a codec of its own that writes
 * but refuses to read.
 */
#include "engine/scene/type_registration.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

// The computed screen rectangle shows in dumps; the scene file cannot set it.
template <>
struct FieldCodec<RectTransform::ScreenRectField> {
  static constexpr const char* kName = "rect";
  static void Read(const Json&, RectTransform::ScreenRectField&, LoadContext&) {
    throw FieldError("is computed from the anchors and cannot be set");
  }
  static Json Write(const RectTransform::ScreenRectField& v) {
    return FieldCodec<glm::vec4>::Write(v.Value());
  }
  // Copies nothing, because the rectangle is derived: the destination keeps what its own anchors
  // give.
  static void Copy(const RectTransform::ScreenRectField&, RectTransform::ScreenRectField&,
                   const RemapFn&) {}
};

namespace {

template <class T>
TypeBuilder<T>& GraphicFields(TypeBuilder<T>& b) {
  // Naming an inherited member through T gives a pointer to a member of the base class; the cast
  // turns it into one of T, the type this builder is for.
  return b.Field("color", static_cast<glm::vec4 T::*>(&T::color))
      .Field("raycastTarget", static_cast<bool T::*>(&T::raycastTarget));
}

template <class T>
TypeBuilder<T>& SelectableFields(TypeBuilder<T>& b) {
  return b.Field("interactable", static_cast<bool T::*>(&T::interactable));
}

}  // namespace

// Enum names below are matched to enumerators, so a new enumerator needs its name added here.
void RegisterUiTypes(Registry& r) {
  r.Add<Canvas>("Canvas")
      .Enum("renderMode", &Canvas::renderMode, {"ScreenSpace", "WorldSpace"})
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("referenceResolution", &Canvas::referenceResolution);

  r.Add<CanvasGroup>("CanvasGroup").Field("alpha", &CanvasGroup::alpha);

  // screenRect is listed like the others so that it gets written out, but its codec throws when a
  // scene file sets it.
  r.Add<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("pivot", &RectTransform::pivot)
      .Field("screenRect", &RectTransform::screenRect);

  // The builder needs a name because GraphicFields takes a non-const reference, which cannot bind
  // to a temporary.
  auto image = r.Add<Image>("Image");
  GraphicFields(image)
      .Field("fillAmount", &Image::fillAmount)
      .Enum("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical"})
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("cornerRadius", &Image::cornerRadius)
      .Enum("icon", &Image::icon,
            {"None", "Check", "Vibration", "VibrationOff", "Speaker", "SpeakerOff"})
      .Field("iconColor", &Image::iconColor);

  auto text = r.Add<Text>("Text");
  GraphicFields(text)
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Enum("alignment", &Text::alignment,
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
             "LowerLeft", "LowerCenter", "LowerRight"})
      .Field("outlineColor", &Text::outlineColor)
      .Field("outlineWidth", &Text::outlineWidth)
      .Field("shadowColor", &Text::shadowColor)
      .Field("shadowOffset", &Text::shadowOffset);

  auto button = r.Add<Button>("Button");
  // Registering Press lets a notification name it as a target, so one button can press another.
  SelectableFields(button).Field("onClick", &Button::onClick).Method("Press", &Button::Press);

  auto toggle = r.Add<Toggle>("Toggle");
  // isOn is set through the silent setter, so loading a toggle as off does not fire
  // onValueChanged. SetIsOn, which does notify, is the one reachable as a method.
  SelectableFields(toggle)
      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Method("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace engine
