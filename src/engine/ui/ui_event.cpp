#include "engine/ui/ui_event.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/message_text.h"

namespace engine::ui_event_detail {
namespace {

// The notification calls on the run's stack; a handful at most, so a plain list.
struct RunningCalls {
  std::vector<std::pair<const Component*, const MethodInfo*>> calls;
};

std::vector<std::pair<const Component*, const MethodInfo*>>& Running() {
  return Context::Current().Get<RunningCalls>().calls;
}

}  // namespace

RunningCall::RunningCall(const Component& component, const MethodInfo& method)
    : component_(&component), method_(&method) {
  auto& running = Running();
  entered_ =
      std::find(running.begin(), running.end(), std::pair(component_, method_)) == running.end();
  if (entered_)
    running.emplace_back(component_, method_);
}

RunningCall::~RunningCall() {
  // A refused call added no entry; erasing here would drop the one that belongs to the outer call
  // still running.
  if (!entered_)
    return;
  auto& running = Running();
  running.erase(std::find(running.begin(), running.end(), std::pair(component_, method_)));
}

void WarnReentry(const Component& component, const std::string& method) {
  Log::Warning("ui: " + ReferenceTo(component) + " " + method +
               " is already running; a notification that calls it again is skipped");
}

namespace {

// One target entry.
UiEvent<>::Target ReadTarget(const Json& j, LoadContext& ctx, const char* argType) {
  if (!j.is_object() || !j.contains("target") || !j.contains("method") ||
      !j["target"].is_string() || !j["method"].is_string())
    throw FieldError("expected {\"target\": \"@path\", \"method\": \"Name\"}");
  for (const auto& [key, value] : j.items()) {
    if (key != "target" && key != "method")
      throw FieldError("unknown key " + QuoteForMessage(key) +
                       " (a target has \"target\" and \"method\")");
  }
  const std::string reference = j["target"].get<std::string>();
  const std::string method = j["method"].get<std::string>();
  const bool namesType = reference.find(':') != std::string::npos;

  auto fits = [&](const Component& c) {
    const TypeInfo* type = TypeInfoOf(c);
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    return m != nullptr;
  };
  Component* found = nullptr;
  if (namesType) {
    found = &ctx.ResolveComponent(reference, fits,
                                  "component with a method " + QuoteForMessage(method));
  } else {
    SceneObject& object = ctx.ResolveObject(reference);
    for (const auto& c : object.components()) {
      if (fits(*c)) {
        found = c.get();
        break;
      }
    }
    if (!found) {
      std::string types;
      for (const auto& c : object.components())
        types += (types.empty() ? "" : ", ") + c->TypeName();
      throw FieldError(QuoteForMessage(reference) + " has no method " + QuoteForMessage(method) +
                       " (its components: " + (types.empty() ? "none" : types) + ")");
    }
  }
  const MethodInfo& m = *TypeInfoOf(*found)->FindMethod(method);
  if (m.arity == 1 && m.argType != argType) {
    throw FieldError(
        QuoteForMessage(found->TypeName() + "." + method) + " takes an argument that " +
        (*argType ? "does not fit this notification's bool" : "this notification does not pass"));
  }
  return {found, method};
}

}  // namespace

void ReadTargets(const Json& j, LoadContext& ctx, const char* argType,
                 const std::function<void(UiEvent<>::Target)>& add) {
  if (!j.is_array())
    throw FieldError("expected a list of {\"target\": \"@path\", \"method\": \"Name\"}");
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      add(ReadTarget(j[i], ctx, argType));
    } catch (const FieldError& e) {
      throw FieldError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

void WriteTarget(const Handle<Component>& component, const std::string& method, Json& out) {
  out["target"] = component ? Json(ReferenceTo(*component.Get())) : Json(nullptr);
  out["method"] = method;
}

}  // namespace engine::ui_event_detail
