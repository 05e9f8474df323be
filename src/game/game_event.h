#pragma once

#include <string>
#include <utility>

#include "engine/core/handle.h"

namespace Mirthwell {

// Kinds of value an event record can carry.
enum class ParamType : int { SceneObject = 0 };

// Records of the event vocabulary, for tools and data. Delivery itself works on names alone.
// GameEvent<> (or plain GameEvent with deduction) is the untyped record; GameEvent<T> adds a
// value type to it.
template <class T = void>
struct GameEvent;

template <>
struct GameEvent<void> {
  std::string eventName;
  ParamType paramType = ParamType::SceneObject;
  engine::Handle<engine::Object> paramValueObj;

  GameEvent() = default;
  explicit GameEvent(std::string name) : eventName(std::move(name)) {}
  virtual ~GameEvent() = default;
  GameEvent(const GameEvent&) = default;
  GameEvent& operator=(const GameEvent&) = default;
};

template <class T>
struct GameEvent : GameEvent<void> {
  GameEvent() = default;
  explicit GameEvent(std::string name) : GameEvent<void>(std::move(name)) {}
};

struct GameEventData {
  GameEventData() = default;
};

}  // namespace Mirthwell
