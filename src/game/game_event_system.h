#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/game_event.h"
#include "game/i_game_event_listener.h"

namespace engine {
class Registry;
}

namespace Mirthwell {

// The named-event bus. Raising "X" sends the message "OnX" by name to the scene object of every
// listener gathered when the bus was created, synchronously and in the scene's order.
class GameEventSystem : public engine::Component {
 public:
  static void Register(engine::Registry& registry);
  GameEventSystem() = default;

  // The current bus: the one created last, none once it (or any bus) is destroyed.
  static GameEventSystem* Instance();

  // Raise on the current bus; dropped silently when there is none or it is being destroyed.
  static void TriggerEvent(std::string_view eventName);
  static void TriggerEvent(std::string_view eventName, const std::any& param);

  // Deliver on this bus.
  void TriggerGameEvent(std::string_view eventName);
  void TriggerGameEvent(std::string_view eventName, const std::any& param);

  // Told the name of every event raised on any bus of the run on this thread, before delivery
  // (the trace records them).
  using RaiseObserver = std::function<void(std::string_view eventName)>;
  static void SetRaiseObserver(RaiseObserver observer);

  // The gathered listeners, in delivery order (for tools and tests).
  std::vector<IGameEventListener*> EventListeners() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  struct Listener {
    // The listening component, so a listener freed before the bus is skipped, not dereferenced.
    engine::Handle<engine::Component> component;
    IGameEventListener* listener = nullptr;
  };

  void Deliver(std::string_view eventName, const std::any* param);

  std::vector<Listener> m_EventListeners;

  // What a run keeps of the observer.
  struct Observer {
    RaiseObserver observer;
  };
};

}  // namespace Mirthwell
