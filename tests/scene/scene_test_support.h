#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_event.h"

namespace scenetest {

enum class Speed { Slow, Fast };
enum Sides : unsigned { kLeft = 1, kRight = 2 };

// Carries one field of every kind the scene file knows, and counts itself, so a test can tell
// whether a failed load left anything alive or ran a hook.
class Probe : public engine::Component {
 public:
  Probe() { ++s_alive; }
  ~Probe() override { --s_alive; }
  void OnCreate() override { ++s_created; }
  void Ping() { ++pings; }

  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  glm::vec3 offset{0.0f};
  glm::quat turn{1, 0, 0, 0};
  Speed mode = Speed::Slow;
  Sides sides{};
  engine::Handle<engine::SceneObject> other;
  engine::Handle<Probe> peer;
  std::vector<int> steps;
  engine::UiEvent<> onPing;
  int pings = 0;

  static inline int s_alive = 0;
  static inline int s_created = 0;
};

// A component with a reference that must be set.
class Needy : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> target;
};

// A component of another type, for references that name the wrong one.
class Marker : public engine::Component {
 public:
  void Pong() {}
};

// Registers the test types once.
void RegisterTestTypes();

// Writes `text` to a fresh file in the test's temporary folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::string& text);

}  // namespace scenetest
