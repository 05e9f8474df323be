/*
 * Turns a JSON object into a call by name on a scene object, and back again. Read checks the whole
 * value before it assigns anything, so a refused one leaves the old target and method as they
 * were. Copy aims the spawned object's call at whatever the remap returns, and Send skips a null
 * handle.
 */
#include "engine/scene/message_target.h"

namespace engine {

void MessageTarget::Send() const {
  if (SceneObject* o = target.Get())
    o->SendMessage(method);
}

void MessageTarget::Send(const std::any& argument) const {
  if (SceneObject* o = target.Get())
    o->SendMessage(method, argument);
}

void FieldCodec<MessageTarget>::Read(const Json& j, MessageTarget& v, LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected {\"target\": \"@path\", \"method\": \"Name\"}");
  // Stray keys are refused before missing ones, so "methd" is reported by name instead of as an
  // absent "method".
  for (const auto& [key, value] : j.items()) {
    if (key != "target" && key != "method")
      throw FieldError("unknown key " +
                       Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) +
                       " (expected \"target\" and \"method\")");
  }
  auto target = j.find("target");
  auto method = j.find("method");
  if (target == j.end() || !target->is_string())
    throw FieldError("\"target\" must be a reference \"@path\"");
  if (method == j.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
    throw FieldError("\"method\" must be a method name");
  SceneObject& object = ctx.ResolveObject(target->get_ref<const std::string&>());
  const std::string& name = method->get_ref<const std::string&>();
  bool found = false;
  // One component that declares the method is enough; those without type info are passed over.
  for (const auto& c : object.components())
    found = found || (c->typeInfo() && c->typeInfo()->FindMethod(name));
  if (!found)
    throw FieldError("unknown method " +
                     Json(name).dump(-1, ' ', false, Json::error_handler_t::replace) +
                     ": no component of " + ReferenceTo(object) + " has it");
  v.target = &object;
  v.method = name;
}

Json FieldCodec<MessageTarget>::Write(const MessageTarget& v) {
  return {{"target", v.target ? Json(ReferenceTo(*v.target.Get())) : Json(nullptr)},
          {"method", v.method}};
}

void FieldCodec<MessageTarget>::Copy(const MessageTarget& src, MessageTarget& dst,
                                     const RemapFn& remap) {
  // The cast is unchecked, so the remap must answer a SceneObject with a SceneObject or null.
  dst.target = src.target ? static_cast<SceneObject*>(remap(src.target.Get())) : nullptr;
  dst.method = src.method;
}

}  // namespace engine
