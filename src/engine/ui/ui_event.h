#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/registry.h"

namespace engine {

namespace ui_event_detail {
// Marks a component's method as running while it lives; entered() is false when it already was.
class RunningCall {
 public:
  RunningCall(const Component& component, const MethodInfo& method);
  ~RunningCall();
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;
  bool entered() const { return entered_; }

 private:
  const Component* component_;
  const MethodInfo* method_;
  bool entered_;
};
void WarnReentry(const Component& component, const std::string& method);
}  // namespace ui_event_detail

// A notification wired in the scene file: a list of {"target": "@path/to/object", "method": "Name"}
// (or "@path:Type"). Each call runs the named registered method on the first component of the
// target that has it; methods taking one argument get the notification's value.
// Method names are checked when the scene loads.
template <class... Args>
class UiEvent {
  static_assert(sizeof...(Args) == 0 || std::is_same_v<std::tuple<Args...>, std::tuple<bool>>,
                "notifications pass nothing or a bool");

 public:
  struct Target {
    Handle<Component> component;
    std::string method;
  };

  void AddTarget(Component& component, std::string method) {
    targets_.push_back({&component, std::move(method)});
  }
  const std::vector<Target>& targets() const { return targets_; }
  std::vector<Target>& targets() { return targets_; }

  // Calls every target in order; targets destroyed since loading are skipped. A target whose
  // method is still running further up the stack (a button that presses itself, two that press
  // each other) is skipped too, with one warning per notification, rather than followed until
  // the stack runs out.
  void Invoke(Args... args) const {
    // A copy, so a target that rewires this notification does not disturb the walk.
    const std::vector<Target> targets = targets_;
    for (const Target& t : targets) {
      Component* c = t.component.Get();
      const TypeInfo* type = c ? TypeInfoOf(*c) : nullptr;
      if (!type)
        continue;
      const MethodInfo* m = type->FindMethod(t.method);
      if (!m)
        continue;
      const ui_event_detail::RunningCall running(*c, *m);
      if (!running.entered()) {
        if (!warned_)
          ui_event_detail::WarnReentry(*c, t.method);
        warned_ = true;
        continue;
      }
      if constexpr (sizeof...(Args) == 0) {
        m->invoke(*c, nullptr);
      } else {
        const std::any argument(args...);
        m->invoke(*c, m->arity == 1 ? &argument : nullptr);
      }
    }
  }

 private:
  std::vector<Target> targets_;
  mutable bool warned_ = false;
};

namespace ui_event_detail {
// Reads the list of targets, handing each to `add`; throws FieldError naming the entry and what
// is wrong. `argType` is the typeid name of the argument passed, or "" for none.
void ReadTargets(const Json& j, LoadContext& ctx, const char* argType,
                 const std::function<void(UiEvent<>::Target)>& add);
void WriteTarget(const Handle<Component>& component, const std::string& method, Json& out);
}  // namespace ui_event_detail

template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
  static constexpr const char* kName = "notification";
  static void Read(const Json& j, UiEvent<Args...>& v, LoadContext& ctx) {
    const char* argType = "";
    if constexpr (sizeof...(Args) == 1)
      argType = typeid(std::tuple_element_t<0, std::tuple<Args...>>).name();
    std::vector<typename UiEvent<Args...>::Target> out;
    ui_event_detail::ReadTargets(j, ctx, argType, [&](UiEvent<>::Target t) {
      out.push_back({t.component, std::move(t.method)});
    });
    v.targets() = std::move(out);
  }
  static void Write(const UiEvent<Args...>& v, Json& out) {
    codec_detail::WriteList(
        v.targets().size(),
        [&](std::size_t i, Json& element) {
          ui_event_detail::WriteTarget(v.targets()[i].component, v.targets()[i].method, element);
        },
        out);
  }
  static void Copy(const UiEvent<Args...>& src, UiEvent<Args...>& dst, const RemapFn& remap) {
    dst.targets().clear();
    for (const auto& t : src.targets()) {
      Component* c = t.component.Get();
      dst.targets().push_back({c ? static_cast<Component*>(remap(c)) : nullptr, t.method});
    }
  }
};

}  // namespace engine
