// Scene files: the format is described in scene_loader.h.
//
// Loading runs in passes so that nothing half-built ever escapes and references may point
// forward:
//   0. the raw text is parsed, refusing what the JSON parser alone lets through or reports
//      poorly (size, UTF-8, NUL bytes, nesting depth, duplicate keys, numbers too large for a
//      double);
//   1. objects, transforms and components are created (no field is read yet);
//   2. every component field is read, with references resolved against the whole scene;
//   3. the --set overrides are applied;
//   4. required references are checked.
// Any error throws SceneError and the unique_ptr takes the scene down with it. The scene is not
// awake until the caller wakes it, so tearing it down runs no hook.

#include "engine/scene/scene_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/message_text.h"
#include "engine/core/transform.h"
#include "engine/platform/file_ops.h"
#include "engine/scene/json_text.h"

namespace engine {
namespace {

constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    if (p.empty())
      continue;
    if (!out.empty())
      out += ": ";
    out += p;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Pass 0: the raw text.

Json ParseText(const std::string& text, const std::string& name) {
  if (text.size() > kMaxFileBytes)
    throw SceneError(EscapeForMessage(name) + ": file is larger than 4 MiB (" +
                     std::to_string(text.size()) + " bytes)");
  if (text.empty())
    throw SceneError(EscapeForMessage(name) + ": the file is empty");
  Json root;
  if (std::optional<JsonTextError> error = ParseJsonText(text, root))
    throw SceneError(EscapeForMessage(name) + ": " + error->message);
  return root;
}

std::string ReadFile(const std::string& path) {
  std::string text;
  const int err = FileOps::Posix().ReadFile(path, kMaxFileBytes, text);
  if (err == 0)
    return text;
  if (err == EFBIG) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
      throw SceneError(path + ": file is larger than 4 MiB (" + std::to_string(st.st_size) +
                       " bytes)");
    throw SceneError(path + ": file is larger than 4 MiB");
  }
  if (err == EISDIR || err == EINVAL) {
    const std::string what = NotARegularFile(path);
    throw SceneError(path + ": is " + (what.empty() ? "not a regular file" : what) +
                     ", not a scene file");
  }
  throw SceneError(path + ": cannot open: " + std::strerror(err));
}

// ---------------------------------------------------------------------------------------------
// Passes 1 to 4.

struct LoadedComponent {
  Component* component;
  const TypeInfo* type;
  const Json* data;
  std::string_view objectPath;  // the key of its object in the builder's table, which stays put
};

class SceneBuilder final : public LoadContext {
 public:
  SceneBuilder(Scene& scene, const std::string& file) : scene_(scene), file_(file) {}

  void Build(const Json& root) {
    if (!root.is_object())
      throw Error("", "", "the top level must be an object");
    for (const auto& [key, value] : root.items()) {
      if (key != "objects" && key != "templates")
        throw Error("", "",
                    "unknown top-level key " + QuoteForMessage(key) +
                        " (expected \"objects\" and \"templates\")");
      if (!value.is_array())
        throw Error(key, "", "expected an array");
    }
    for (const char* key : {"objects", "templates"}) {
      auto list = root.find(key);
      if (list == root.end())
        continue;
      const bool isTemplate = key[0] == 't';
      for (std::size_t i = 0; i < list->size(); ++i)
        BuildObject((*list)[i], std::string(key) + "[" + std::to_string(i) + "]", nullptr,
                    isTemplate ? "#" : "", isTemplate);
    }
  }

  void ReadFields() {
    std::vector<std::pair<const FieldInfo*, const Json*>> given;
    for (const LoadedComponent& lc : components_) {
      given.clear();
      for (auto it = lc.data->begin(); it != lc.data->end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "enabled")
          continue;
        // The last field of the name: one a derived type redeclares wins.
        const FieldInfo* f = lc.type->FindField(key);
        if (!f)
          throw Error(lc.objectPath, lc.type->name() + "." + key,
                      "unknown field" + KnownFields(*lc.type));
        given.emplace_back(f, &*it);
      }
      // In registration order, so a setter may rely on the fields declared before it.
      std::sort(given.begin(), given.end());
      for (const auto& [f, value] : given)
        ReadField(lc, *f, *value, "");
    }
  }

  void Apply(const FieldOverride& o) {
    auto object = byPath_.find(o.objectPath);
    if (object == byPath_.end())
      throw Error(o.objectPath, "", "--set: no such object");
    const TypeInfo* type = Registry::Global().Find(o.typeName);
    if (!type)
      throw Error(o.objectPath, "", "--set: unknown component type " + QuoteForMessage(o.typeName));
    const LoadedComponent* target = nullptr;
    for (const LoadedComponent& lc : components_) {
      if (&lc.component->object() == object->second && type->IsInstance(*lc.component)) {
        target = &lc;
        break;
      }
    }
    if (!target)
      throw Error(o.objectPath, "", "--set: the object has no " + o.typeName);
    const FieldInfo* field = target->type->FindField(o.field);
    if (!field)
      throw Error(o.objectPath, o.typeName + "." + o.field,
                  "--set: unknown field" + KnownFields(*target->type));
    Json value = ParseOverrideValue(o);
    // `--set Label:Text.text=42` means the text "42", not a number.
    if (!value.is_string() && field->typeName == "string")
      value = o.value;
    ReadField(*target, *field, value, "--set: ");
  }

  void CheckRequired() {
    for (const LoadedComponent& lc : components_) {
      for (const FieldInfo& f : lc.type->fields()) {
        if (f.required && f.isEmpty && f.isEmpty(*lc.component))
          throw Error(lc.objectPath, lc.type->name() + "." + f.name, "required reference is empty");
      }
      for (const TypeInfo::Check& check : lc.type->checks()) {
        if (std::string problem = check.problem(*lc.component); !problem.empty())
          throw Error(lc.objectPath, lc.type->name() + "." + check.field, problem);
      }
    }
  }

  // LoadContext.
  SceneObject& ResolveObject(std::string_view reference) override {
    auto [path, type] = SplitReference(reference);
    if (!type.empty())
      throw FieldError(QuoteForMessage(reference) +
                       " names a component; an object reference is \"@path\"");
    return FindObject(reference, path);
  }

  Component& ResolveComponent(std::string_view reference,
                              const std::function<bool(const Component&)>& accepts,
                              std::string_view expectedType) override {
    auto [path, typeName] = SplitReference(reference);
    SceneObject& object = FindObject(reference, path);
    const TypeInfo* type = nullptr;
    if (!typeName.empty()) {
      type = Registry::Global().Find(typeName);
      if (!type)
        throw FieldError(QuoteForMessage(reference) + ": unknown component type " +
                         QuoteForMessage(typeName));
    }
    Component* named = nullptr;  // the first of the named type, when none fits
    for (const auto& c : object.components()) {
      if (type && !type->IsInstance(*c))
        continue;
      if (accepts(*c))
        return *c;
      if (!named)
        named = c.get();
    }
    const std::string expected(expectedType);
    if (!type)
      throw FieldError(QuoteForMessage(reference) + " has no " + expected);
    if (!named)
      throw FieldError(QuoteForMessage(reference) + " names nothing (" + EscapeForMessage(path) +
                       " has no " + std::string(typeName) + ")");
    throw FieldError(QuoteForMessage(reference) + " is a " + named->TypeName() + ", expected a " +
                     expected);
  }

 private:
  SceneError Error(std::string_view objectPath, std::string_view field, std::string_view what) {
    // Paths and field names come from the file or the command line; `what` quotes its own.
    return SceneError(Join(
        {EscapeForMessage(file_), EscapeForMessage(objectPath), EscapeForMessage(field), what}));
  }

  static std::string KnownFields(const TypeInfo& type) {
    if (type.fields().empty())
      return " (" + type.name() + " has no fields)";
    std::string out = " (" + type.name() + " has:";
    for (const FieldInfo& f : type.fields())
      out += " " + f.name;
    return out + ")";
  }

  void ReadField(const LoadedComponent& lc, const FieldInfo& f, const Json& value,
                 const std::string& context) {
    const std::string label = lc.type->name() + "." + f.name;
    try {
      f.read(*lc.component, value, *this);
    } catch (const FieldError& e) {
      throw Error(lc.objectPath, label, context + e.what());
    } catch (const Json::exception& e) {
      // A codec that asked nlohmann for the wrong type.
      std::string what = e.what();
      if (auto close = what.find("] "); close != what.npos)
        what.erase(0, close + 2);
      throw Error(lc.objectPath, label, context + what);
    }
  }

  Json ParseOverrideValue(const FieldOverride& o) {
    // The same guards as the file; text that is not JSON is taken as a bare string.
    if (o.value.size() > kMaxFileBytes)
      throw Error(o.objectPath, o.typeName + "." + o.field, "--set: value too long");
    Json parsed;
    std::optional<JsonTextError> error = ParseJsonText(o.value, parsed);
    if (!error)
      return parsed;
    if (error->syntax)
      return Json(o.value);
    throw Error(o.objectPath, o.typeName + "." + o.field, "--set: value: " + error->message);
  }

  // "@a/b:Type" -> ("a/b", "Type").
  static std::pair<std::string_view, std::string_view> SplitReference(std::string_view ref) {
    if (ref.empty() || ref[0] != '@')
      throw FieldError("expected a reference starting with \"@\", got " + QuoteForMessage(ref));
    std::string_view body = ref.substr(1);
    std::size_t colon = body.find(':');
    if (colon == body.npos)
      return {body, {}};
    std::string_view type = body.substr(colon + 1);
    if (type.empty())
      throw FieldError(QuoteForMessage(ref) + ": missing the type after ':'");
    return {body.substr(0, colon), type};
  }

  SceneObject& FindObject(std::string_view reference, std::string_view path) {
    if (auto it = byPath_.find(path); it != byPath_.end())
      return *it->second;
    // Say how far the path got, so a typo is easy to spot.
    std::size_t slash = path.rfind('/');
    while (slash != path.npos && !byPath_.count(path.substr(0, slash)))
      slash = slash == 0 ? path.npos : path.rfind('/', slash - 1);
    if (slash == path.npos) {
      std::string_view first = path.substr(0, path.find('/'));
      if (!first.empty() && first[0] == '#')
        throw FieldError(QuoteForMessage(reference) + " names nothing (no template " +
                         QuoteForMessage(first.substr(1)) + ")");
      throw FieldError(QuoteForMessage(reference) + " names nothing (no top-level object " +
                       QuoteForMessage(first) + ")");
    }
    std::string_view rest = path.substr(slash + 1);
    throw FieldError(QuoteForMessage(reference) + " names nothing (" +
                     EscapeForMessage(path.substr(0, slash)) + " has no child " +
                     QuoteForMessage(rest.substr(0, rest.find('/'))) + ")");
  }

  void BuildObject(const Json& j, const std::string& where, Transform* parent,
                   const std::string& parentPath, bool isTemplate) {
    if (!j.is_object())
      throw Error(where, "", "expected an object");
    auto nameIt = j.find("name");
    if (nameIt == j.end())
      throw Error(where, "", "missing \"name\"");
    if (!nameIt->is_string())
      throw Error(where, "name", "expected a string");
    const std::string name = nameIt->get<std::string>();
    if (std::string why = CheckName(name); !why.empty())
      throw Error(where, "name", why);

    // Template roots are "#name"; everything else "parent/name".
    const std::string path =
        parentPath.empty() || parentPath == "#" ? parentPath + name : parentPath + "/" + name;
    if (byPath_.count(path))
      throw Error(path, "",
                  "another object at this path has the same name (names of siblings "
                  "must differ so that references are unambiguous)");

    static const std::unordered_set<std::string_view> kKeys = {"name",   "tag",        "layer",
                                                               "active", "position",   "rotation",
                                                               "scale",  "components", "children"};
    for (const auto& [key, value] : j.items()) {
      if (!kKeys.count(key))
        throw Error(path, "", "unknown key " + QuoteForMessage(key));
    }

    SceneObject& object =
        isTemplate ? scene_.CreateTemplate(name, parent) : scene_.CreateObject(name, parent);
    const std::string& storedPath = byPath_.emplace(path, &object).first->first;

    // Each key names itself in the message when its value does not fit.
    auto read = [&](const char* key, auto apply) {
      auto it = j.find(key);
      if (it == j.end())
        return;
      try {
        apply(*it);
      } catch (const FieldError& e) {
        throw Error(path, key, e.what());
      }
    };
    Transform& t = object.transform();
    read("tag", [&](const Json& v) {
      std::string tag;
      FieldCodec<std::string>::Read(v, tag, *this);
      object.SetTag(std::move(tag));
    });
    read("layer", [&](const Json& v) {
      int layer = 0;
      FieldCodec<int>::Read(v, layer, *this);
      object.SetLayer(layer);
    });
    read("position", [&](const Json& v) {
      glm::vec3 p;
      FieldCodec<glm::vec3>::Read(v, p, *this);
      CheckRange(v, -kPhysicalLimit, kPhysicalLimit);
      t.SetLocalPosition(p);
    });
    read("rotation", [&](const Json& v) {
      glm::quat q;
      FieldCodec<glm::quat>::Read(v, q, *this);
      t.SetLocalRotation(q);
    });
    read("scale", [&](const Json& v) {
      glm::vec3 s;
      FieldCodec<glm::vec3>::Read(v, s, *this);
      CheckRange(v, -kPhysicalLimit, kPhysicalLimit);
      t.SetLocalScale(s);
    });

    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array())
        throw Error(path, "components", "expected an array");
      for (std::size_t i = 0; i < it->size(); ++i)
        BuildComponent(object, (*it)[i], storedPath, "components[" + std::to_string(i) + "]");
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array())
        throw Error(path, "children", "expected an array");
      for (std::size_t i = 0; i < it->size(); ++i)
        BuildObject((*it)[i], path + "/children[" + std::to_string(i) + "]", &object.transform(),
                    path, isTemplate);
    }
    // After the children exist, so switching off reaches the whole subtree.
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean())
        throw Error(path, "active", "expected true or false");
      if (!it->get<bool>())
        object.SetActive(false);
    }
  }

  void BuildComponent(SceneObject& object, const Json& j, const std::string& path,
                      const std::string& where) {
    if (!j.is_object())
      throw Error(path, where, "expected an object");
    auto typeIt = j.find("type");
    if (typeIt == j.end())
      throw Error(path, where, "missing \"type\"");
    if (!typeIt->is_string())
      throw Error(path, where + ".type", "expected a string");
    const std::string typeName = typeIt->get<std::string>();
    const TypeInfo* type = Registry::Global().Find(typeName);
    if (!type)
      throw Error(path, where, "unknown component type " + QuoteForMessage(typeName));

    bool enabled = true;
    if (auto it = j.find("enabled"); it != j.end()) {
      if (!it->is_boolean())
        throw Error(path, typeName + ".enabled", "expected true or false");
      enabled = it->get<bool>();
    }
    std::unique_ptr<Component> c = type->Create();
    assert(c && "a registered factory made nothing");
    Component& added = object.Attach(std::move(c), type);
    // The scene is not awake, so this only sets the flag.
    if (!enabled)
      added.SetEnabled(false);
    components_.push_back({&added, type, &j, path});
  }

  static std::string CheckName(const std::string& name) {
    if (name.empty())
      return "must not be empty";
    if (name.find_first_of("/:") != name.npos)
      return "must not contain '/' or ':'";
    if (name[0] == '#')
      return "must not start with '#' (that marks a template in references)";
    for (unsigned char c : name) {
      if (c < 0x20 || c == 0x7F)
        return "must not contain control characters";
    }
    return "";
  }

  Scene& scene_;
  const std::string& file_;
  // Looked up by the paths inside references, without a string made for each.
  std::unordered_map<std::string, SceneObject*, StringHash, std::equal_to<>> byPath_;
  std::vector<LoadedComponent> components_;
};

// A reload reads the same file again and again; parsing it is the dearest part of a load, so
// the run keeps its last good parse and reuses it while the text is byte for byte the same.
struct ParseCache {
  std::string lastText;
  Json lastRoot;
};

const Json& ParseCached(Context& context, const std::string& text, const std::string& name) {
  ParseCache& cache = context.Get<ParseCache>();
  if (cache.lastRoot.is_null() || text != cache.lastText) {
    Json root = ParseText(text, name);
    cache.lastRoot = std::move(root);
    cache.lastText = text;
  }
  return cache.lastRoot;
}

std::unique_ptr<Scene> Load(Context& context, const std::string& text, const std::string& name,
                            const std::vector<FieldOverride>& overrides) {
  const Json& root = ParseCached(context, text, name);
  auto scene = std::make_unique<Scene>(context);
  SceneBuilder builder(*scene, name);
  builder.Build(root);
  builder.ReadFields();
  for (const FieldOverride& o : overrides)
    builder.Apply(o);
  builder.CheckRequired();
  return scene;
}

Json DumpObject(const SceneObject& object) {
  const Transform& t = object.transform();
  Json o;
  std::string path = ReferenceTo(object);
  o["path"] = path.substr(1);
  o["activeSelf"] = object.activeSelf();
  o["activeInHierarchy"] = object.activeInHierarchy();
  FieldCodec<glm::vec3>::Write(t.position(), o["position"]);
  FieldCodec<glm::quat>::Write(t.rotation(), o["euler"]);
  FieldCodec<glm::vec3>::Write(t.localScale(), o["scale"]);
  Json components = Json::array();
  for (const auto& c : object.components()) {
    if (c->IsDestroyed())
      continue;
    Json entry;
    entry["type"] = c->TypeName();
    entry["enabled"] = c->enabled();
    // Values that are computed rather than stored (a rect's screen rectangle) belong here too:
    // their types register them as properties whose setter refuses to be written.
    Json fields = Json::object();
    if (const TypeInfo* type = TypeInfoOf(*c)) {
      for (const FieldInfo& f : type->fields()) {
        Json value;
        f.write(*c, value);
        fields[f.name] = std::move(value);
      }
    }
    entry["fields"] = std::move(fields);
    components.push_back(std::move(entry));
  }
  o["components"] = std::move(components);
  return o;
}

void DumpTree(const SceneObject& object, Json& out) {
  if (object.IsDestroyed())
    return;
  out.push_back(DumpObject(object));
  for (const Transform* child : object.transform().children())
    DumpTree(child->object(), out);
}

}  // namespace

FieldOverride ParseOverride(const std::string& text) {
  auto fail = [&](const std::string& why) {
    // The caller says which option it came from.
    return SceneError(QuoteForMessage(text) + ": " + why +
                      " (expected path/to/object:Type.field=value)");
  };
  const std::size_t equals = text.find('=');
  if (equals == text.npos)
    throw fail("missing '='");
  const std::string target = text.substr(0, equals);
  const std::size_t colon = target.find(':');
  if (colon == target.npos)
    throw fail("missing ':' between the object and the type");
  const std::size_t dot = target.find('.', colon);
  if (dot == target.npos)
    throw fail("missing '.' between the type and the field");
  FieldOverride o;
  o.objectPath = target.substr(0, colon);
  o.typeName = target.substr(colon + 1, dot - colon - 1);
  o.field = target.substr(dot + 1);
  o.value = text.substr(equals + 1);
  if (o.objectPath.empty())
    throw fail("empty object path");
  if (o.typeName.empty())
    throw fail("empty type name");
  if (o.field.empty())
    throw fail("empty field name");
  if (o.field.find_first_of(".:") != o.field.npos)
    throw fail("field name with '.' or ':'");
  return o;
}

std::unique_ptr<Scene> LoadScene(const std::string& path,
                                 const std::vector<FieldOverride>& overrides, Context& context) {
  std::unique_ptr<Scene> scene = Load(context, ReadFile(path), path, overrides);
  scene->SetSourcePath(path);
  return scene;
}

std::unique_ptr<Scene> LoadSceneFromText(const std::string& text, const std::string& name,
                                         const std::vector<FieldOverride>& overrides,
                                         Context& context) {
  return Load(context, text, name, overrides);
}

Json DumpScene(const Scene& scene) {
  Json objects = Json::array();
  for (const SceneObject* root : scene.roots())
    DumpTree(*root, objects);
  Json out;
  out["objects"] = std::move(objects);
  return out;
}

}  // namespace engine
