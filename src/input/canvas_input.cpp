#include "input/canvas_input.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/screen.h"
#include "engine/scene/registry.h"
#include "util/helpers.h"

namespace Mirthwell::Input {

void CanvasInput::BindControl(std::shared_ptr<ITouchControl<>> control) {
  if (!control)
    return;
  control->SetCanvasInput(*this);
  m_TouchControls.push_back(std::move(control));
  ++m_RegistryVersion;
}

void CanvasInput::UnbindControl(const ITouchControl<>& control) {
  const int i = Helpers::IndexOf<std::shared_ptr<ITouchControl<>>>(
      m_TouchControls, [&](const auto& c) { return c.get() == &control; });
  if (i < 0)
    return;
  m_TouchControls.erase(m_TouchControls.begin() + i);
  ++m_RegistryVersion;
}

void CanvasInput::UnbindControlOfType(std::type_index type) {
  const int i = Helpers::IndexOf<std::shared_ptr<ITouchControl<>>>(
      m_TouchControls, [&](const auto& c) { return std::type_index(typeid(*c)) == type; });
  if (i < 0)
    return;
  m_TouchControls.erase(m_TouchControls.begin() + i);
  ++m_RegistryVersion;
}

void CanvasInput::UnbindAllControls() {
  m_TouchControls.clear();
  ++m_RegistryVersion;
}

void CanvasInput::Deliver(std::optional<PointerState> state) {
  // A version rather than the list's size: a callback that unbinds one control and binds another
  // leaves the size the same but raises the version by two.
  const unsigned version = m_RegistryVersion;
  for (std::size_t i = 0; i < m_TouchControls.size(); ++i) {
    // Held for the call, so a control unbound by its own callback outlives it.
    const std::shared_ptr<ITouchControl<>> control = m_TouchControls[i];
    control->Invoke(state.value_or(m_CurrentState));
    // The walk cannot go on, since an erased entry shifts the later ones and index i would skip a
    // control. Controls not yet reached miss this delivery.
    if (m_RegistryVersion != version)
      throw ControlsChangedDuringDelivery(
          "a touch control's callback bound or unbound controls during a delivery of " +
          std::string(ToString(state.value_or(m_CurrentState))));
  }
}

void CanvasInput::DeliverFromHook(const char* hook, std::optional<PointerState> state) {
  try {
    Deliver(state);
  } catch (const ControlsChangedDuringDelivery& e) {
    engine::Log::Error(gameObject().Path() + ": CanvasInput " + hook + ": " + e.what());
  }
}

void CanvasInput::PointerPressed(const PointerEventData& eventData) {
  if (!TakePress(eventData))
    return;
  // The press is where movement starts from, so a position left by an earlier touch is not taken
  // for a step.
  m_PreviousPosition = eventData.position;
  Deliver(PointerState::Down);
}

void CanvasInput::PointerDragged(const PointerEventData& eventData) {
  if (!TracksPointer(eventData))
    return;
  m_PointerMetaData = eventData;
  // Order matters: the old current position has to be saved before the new one replaces it. A move
  // from (100, 200) to (130, 200) lets controls see a step of 30 during the delivery.
  m_PreviousPosition = m_CurrentPosition;
  m_CurrentPosition = eventData.position;
  m_CurrentState = PointerState::Drag;
  // The drag's movement is done with once delivered, even when a control broke the walk.
  struct SettlePrevious {
    CanvasInput& self;
    // Being a destructor, it also runs when Deliver throws. If the two positions stayed different,
    // UpdateInput would take the pointer as still moving and send no Hold.
    ~SettlePrevious() { self.m_PreviousPosition = self.m_CurrentPosition; }
  } settle{*this};
  Deliver(PointerState::Drag);
}

void CanvasInput::PointerReleased(const PointerEventData& eventData) {
  if (!TracksPointer(eventData))
    return;
  m_PointerMetaData = eventData;
  // The touch is closed before the delivery, so controls already see it ended, and an exception
  // from one of them cannot leave the pointer held.
  m_PointerID = -1;
  m_CurrentState = PointerState::Up;
  m_PointerDown = false;
  m_RegisteredPointers -= 1;
  Deliver(PointerState::Up);
}

void CanvasInput::UpdateInput() {
  if (!m_PointerDown)
    return;
  if (!Helpers::VectorEquals(CurrentPosition(), PreviousPosition()))
    return;
  m_CurrentState = PointerState::Hold;
  DeliverFromHook("poll", std::nullopt);
}

// On a 1080 x 1920 screen, (540, 480) gives (0.5, 0.25).
glm::vec2 CanvasInput::GetTapHoldValue() const {
  return CurrentPosition() / glm::vec2(static_cast<float>(engine::Screen::width()),
                                       static_cast<float>(engine::Screen::height()));
}

void CanvasInput::OnCreate() {
  UIInput::OnCreate();
  CurrentInstance<CanvasInput>::Publish(*this, *this);
}

void CanvasInput::OnFrame() {
  // This test and its twin in OnPhysicsStep let just one of the two hooks poll, so a resting
  // pointer is not reported by both.
  if (updateMode == UpdateMode::Frame)
    UpdateInput();
}

void CanvasInput::OnPhysicsStep() {
  if (updateMode == UpdateMode::PhysicsStep)
    UpdateInput();
}

void CanvasInput::OnDisable() {
  if (m_RegisteredPointers < 1)
    return;
  DiscardCurrentTouch();
  // Sends an Up for the touch cut short, so controls that saw its Down are not left waiting for a
  // release.
  DeliverFromHook("disable", PointerState::Up);
}

void CanvasInput::OnDestroy() {
  CurrentInstance<CanvasInput>::Clear();
}

void CanvasInput::Register(engine::Registry& r) {
  r.Add<CanvasInput>("CanvasInput")
      .Inherit<UIInput>()
      .Enum("updateMode", &CanvasInput::updateMode, {"PhysicsStep", "Frame"})
      .Method("UnbindAllControls", &CanvasInput::UnbindAllControls);
}

}  // namespace Mirthwell::Input
