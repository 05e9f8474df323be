#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/scene/registry.h"

namespace engine {

// Bad scene data: the message names the file, the object path and the field, on one line.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One "--set path/to/object:Type.field=value" override.
struct FieldOverride {
  std::string objectPath;
  std::string typeName;
  std::string field;
  std::string value;  // JSON, or a bare string
};

// Parses "path/to/object:Type.field=value"; throws SceneError on a malformed text (the message
// quotes the text, the caller adds which option it came from).
FieldOverride ParseOverride(const std::string& text);

// Reads a scene file into a new scene, applies the overrides, validates everything, and returns
// the scene not yet awake (no hook has run). On any error it throws SceneError and builds nothing.
//
// The file: {"objects": [object...], "templates": [object...]}, where an object is
//   {"name", "tag"?, "layer"?, "active"?, "position"?, "rotation"? (Euler degrees), "scale"?,
//    "components"?: [{"type": "TypeName", "enabled"?, "<field>": value...}],
//    "children"?: [object...]}
// References are "@path/to/object", "@path/to/object:Type", and "@#template/path" for templates.
// The scene belongs to `context`, the run it is loaded for, which must be current on this thread
// while it loads (its objects take their handles there).
std::unique_ptr<Scene> LoadScene(const std::string& path,
                                 const std::vector<FieldOverride>& overrides = {},
                                 Context& context = Context::Current());
// The same from text (tests, fuzzing); `name` stands for the file in messages.
std::unique_ptr<Scene> LoadSceneFromText(const std::string& text, const std::string& name,
                                         const std::vector<FieldOverride>& overrides = {},
                                         Context& context = Context::Current());

// The scene as JSON: every object's path, active flags, world pose and each component's fields.
Json DumpScene(const Scene& scene);

}  // namespace engine
