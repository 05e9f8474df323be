#include "game/game_event_system.h"

#include <string>
#include <utility>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/scene/registry.h"
#include "util/current_instance.h"

namespace Mirthwell {

GameEventSystem* GameEventSystem::Instance() {
  return CurrentInstance<GameEventSystem>::Get();
}

void GameEventSystem::TriggerEvent(std::string_view eventName) {
  GameEventSystem* bus = Instance();
  if (!bus || bus->IsDestroyed())
    return;
  bus->TriggerGameEvent(eventName);
}

void GameEventSystem::TriggerEvent(std::string_view eventName, const std::any& param) {
  GameEventSystem* bus = Instance();
  if (!bus || bus->IsDestroyed())
    return;
  bus->TriggerGameEvent(eventName, param);
}

void GameEventSystem::TriggerGameEvent(std::string_view eventName) {
  Deliver(eventName, nullptr);
}

void GameEventSystem::TriggerGameEvent(std::string_view eventName, const std::any& param) {
  Deliver(eventName, &param);
}

void GameEventSystem::SetRaiseObserver(RaiseObserver observer) {
  engine::Context::Current().Get<Observer>().observer = std::move(observer);
}

void GameEventSystem::Deliver(std::string_view eventName, const std::any* param) {
  if (const RaiseObserver& observer = scene().context().Get<Observer>().observer)
    observer(eventName);
  std::string message = "On";
  message += eventName;
  // Handlers do not change the list, but index anyway so a future one that does cannot
  // invalidate the walk.
  for (std::size_t i = 0; i < m_EventListeners.size(); ++i) {
    const Listener& entry = m_EventListeners[i];
    if (!entry.component)
      continue;
    engine::SceneObject& target = entry.listener->gameObject();
    if (param) {
      target.SendMessage(message, *param);
    } else {
      target.SendMessage(message);
    }
  }
}

std::vector<IGameEventListener*> GameEventSystem::EventListeners() const {
  std::vector<IGameEventListener*> out;
  for (const Listener& entry : m_EventListeners) {
    if (entry.component)
      out.push_back(entry.listener);
  }
  return out;
}

void GameEventSystem::OnCreate() {
  CurrentInstance<GameEventSystem>::Publish(*this, *this);
  m_EventListeners.clear();
  // Every component on an object active right now, created or not; objects switched on later
  // and components added later are never listeners.
  for (engine::Component* c : scene().AllComponents()) {
    if (!c->gameObject().activeInHierarchy())
      continue;
    if (auto* listener = dynamic_cast<IGameEventListener*>(c)) {
      m_EventListeners.push_back({c, listener});
    }
  }
}

void GameEventSystem::OnDestroy() {
  // Cleared whichever bus it names: a reload makes a fresh one at creation anyway.
  CurrentInstance<GameEventSystem>::Clear();
}

void GameEventSystem::Register(engine::Registry& r) {
  r.Add<GameEventSystem>("GameEventSystem");
}

}  // namespace Mirthwell
