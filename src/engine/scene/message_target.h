#pragma once

#include <any>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/scene/registry.h"

namespace engine {

// A method to call by name on an object when something happens (a button's click, a toggle's
// change, an animation event). In a scene file: {"target": "@path/to/object", "method": "Name"}.
// The loader checks that some component of the target declares the method, so a typo fails at
// load time instead of doing nothing when the player taps.
struct MessageTarget {
  Handle<SceneObject> target;
  std::string method;

  // Nothing happens once the target has been destroyed.
  void Send() const;
  void Send(const std::any& argument) const;
};

template <>
struct FieldCodec<MessageTarget> {
  static constexpr const char* kName = "message";
  static void Read(const Json& j, MessageTarget& v, LoadContext& ctx);
  static Json Write(const MessageTarget& v);
  static void Copy(const MessageTarget& src, MessageTarget& dst, const RemapFn& remap);
};

}  // namespace engine
