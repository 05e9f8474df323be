/*
 * Checks that a component type registered as a base hands its fields, value rules and methods on
 * to a type that inherits it, while the base itself cannot be looked up or named in a scene. Both
 * tests register the two types first, then load small scenes from JSON text. One reads the loaded
 * component back, the other compares the text of the load errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_loader.h"

namespace {

// An abstract base whose fields, rules and methods its derived type takes over.
class Vessel : public engine::Component {
 public:
  virtual std::string Contents() const = 0;
  virtual void Fill() { ++fills; }

  float volume = 1;
  engine::Handle<engine::SceneObject> lid;
  int fills = 0;
};

class Jar : public Vessel {
 public:
  std::string Contents() const override { return label; }
  void Fill() override { fills += 10; }

  std::string label;
};

// Both tests call this on the one global registry; the static flag lets the first call register
// and makes later ones return, whichever test runs first.
void RegisterVessels() {
  static bool done = false;
  if (done)
    return;
  done = true;
  engine::Registry& r = engine::Registry::Global();
  r.AddBase<Vessel>("Vessel")
      .Field("volume", &Vessel::volume)
      .Range(0, 10)
      .Field("lid", &Vessel::lid)
      .Required()
      .Method("Fill", &Vessel::Fill);
  r.Add<Jar>("Jar").Inherit<Vessel>().Field("label", &Jar::label);
}

// `fields` is pasted straight after the lid, so it is either empty or starts with a comma. The
// extra object "lid" satisfies the required reference.
std::string JarScene(const std::string& type, const std::string& fields) {
  return R"({"objects": [{"name": "lid"}, {"name": "a", "components": [{"type": ")" + type +
         R"(", "lid": "@lid")" + fields + "}]}]}";
}

TEST(BaseType, DerivedTypeReadsAndCallsWhatItsBaseRegistered) {
  RegisterVessels();
  auto scene =
      engine::LoadSceneFromText(JarScene("Jar", R"(, "volume": 2.5, "label": "jam")"), "jar.json");
  engine::SceneObject& a = *scene->Find("a");
  const Jar& jar = *a.GetComponent<Jar>();
  EXPECT_EQ(jar.volume, 2.5f);
  EXPECT_EQ(jar.lid.Get(), scene->Find("lid"));
  EXPECT_EQ(jar.Contents(), "jam");
  // The base's table calls the method virtually: the derived override runs.
  a.SendMessage("Fill");
  // Jar adds 10 where Vessel would add 1, so 10 also means a single call.
  EXPECT_EQ(jar.fills, 10);

  const engine::TypeInfo* type = engine::Registry::Global().Find("Jar");
  ASSERT_NE(type, nullptr);
  std::string names;
  for (const engine::FieldInfo& f : type->fields())
    names += f.name + " ";
  // Inherited fields come first, in the order the base registered them.
  EXPECT_EQ(names, "volume lid label ");
}

TEST(BaseType, BaseRulesHoldOnTheDerivedTypeAndTheBaseCannotBeNamed) {
  RegisterVessels();
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {JarScene("Jar", R"(, "volume": 11)"),
       "jar.json: a: Jar.volume: out of range: 11 (expected 0 to 10)"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Jar"}]}]})",
       "jar.json: a: Jar.lid: required reference is empty"},
      {JarScene("Vessel", ""), R"(jar.json: a: components[0]: unknown component type "Vessel")"},
  };
  for (const auto& c : cases) {
    try {
      engine::LoadSceneFromText(c.text, "jar.json");
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const engine::SceneError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(engine::Registry::Global().Find("Vessel"), nullptr);
  EXPECT_EQ(engine::Registry::Global().Find<Vessel>(), nullptr);
}

}  // namespace
