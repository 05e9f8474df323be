/*
 * Tests field overrides written as path:Type.field=value, first as text and then applied to a
 * loaded scene. The parse tests check how ParseOverride cuts the text into its four parts and
 * which message a malformed one gives, without registering component types. The OverrideTest
 * fixture sends such texts through parsing and loading in one step, against one fixed scene, and
 * its tests compare the resulting fields or the error.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene_loader.h"
#include "scene/scene_test_support.h"

namespace {

using engine::FieldOverride;
using engine::SceneError;
using scenetest::Probe;

TEST(ParseOverrideTest, SplitsPathTypeFieldAndValue) {
  // The first '=' ends the field name, so "x=y" stays whole as a value. An empty value is allowed,
  // and '#' and '/' belong to the path.
  struct Case {
    const char* text;
    FieldOverride expected;
  } cases[] = {
      {"a/b:Probe.count=3", {"a/b", "Probe", "count", "3"}},
      {"a:Probe.label=x=y", {"a", "Probe", "label", "x=y"}},
      {"a:Probe.label=", {"a", "Probe", "label", ""}},
      {"#shard/piece:Probe.offset=[1, 2, 3]", {"#shard/piece", "Probe", "offset", "[1, 2, 3]"}},
  };
  for (const Case& c : cases) {
    FieldOverride o = engine::ParseOverride(c.text);
    EXPECT_EQ(o.objectPath, c.expected.objectPath) << c.text;
    EXPECT_EQ(o.typeName, c.expected.typeName) << c.text;
    EXPECT_EQ(o.field, c.expected.field) << c.text;
    EXPECT_EQ(o.value, c.expected.value) << c.text;
  }
}

TEST(ParseOverrideTest, RefusesMalformedTextNamingIt) {
  // Each text has a single defect, so its message can be tied to it. A second '.' counts as part
  // of the field name, which is then refused.
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"a:Probe.count", "missing '='"},
      {"aProbe.count=1", "missing ':' between the object and the type"},
      {"a:Probecount=1", "missing '.' between the type and the field"},
      {":Probe.count=1", "empty object path"},
      {"a:.count=1", "empty type name"},
      {"a:Probe.=1", "empty field name"},
      {"a:Probe.count.x=1", "field name with '.' or ':'"},
  };
  for (const Case& c : cases) {
    try {
      engine::ParseOverride(c.text);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const SceneError& e) {
      EXPECT_EQ(e.what(), "\"" + std::string(c.text) + "\": " + c.why +
                              " (expected path/to/object:Type.field=value)");
    }
  }
}

class OverrideTest : public testing::Test {
 protected:
  void SetUp() override { scenetest::RegisterTestTypes(); }
  void TearDown() override { EXPECT_EQ(Probe::s_alive, 0); }

  // Keeps the order of sets, which matters because a later override of the same field wins.
  static std::unique_ptr<engine::Scene> Load(const std::vector<std::string>& sets) {
    std::vector<FieldOverride> overrides;
    for (const std::string& s : sets)
      overrides.push_back(engine::ParseOverride(s));
    return engine::LoadSceneFromText(kScene, "o.json", overrides);
  }

  // Object a has no components, which the "has no Probe" case needs, and Needy's target is filled
  // in so that the unchanged scene loads.
  static constexpr const char* kScene = R"({"objects": [
      {"name": "a", "children": [{"name": "b", "components": [
          {"type": "Marker"}, {"type": "Probe", "count": 1, "label": "file"},
          {"type": "Needy", "target": "@a"}]}]},
      {"name": "c", "components": [{"type": "Probe"}]}]})";
};

TEST_F(OverrideTest, ReplacesFieldsAfterTheFileWithTheFieldsOwnReader) {
  // Bare words such as Fast and @c need no JSON quotes here. count goes from 1 in the file to 7
  // and then to 8.
  auto scene =
      Load({"a/b:Probe.count=7", "a/b:Probe.label=42", "a/b:Probe.mode=Fast", "a/b:Probe.other=@c",
            "a/b:Probe.offset=[1,2,3]", "c:Probe.label=two words", "a/b:Probe.count=8"});
  const Probe& b = *scene->Find("a/b")->GetComponent<Probe>();
  EXPECT_EQ(b.count, 8) << "the last override of a field wins";
  EXPECT_EQ(b.label, "42") << "a string field takes the text as it stands";
  EXPECT_EQ(b.mode, scenetest::Speed::Fast);
  EXPECT_EQ(b.other.Get(), scene->Find("c"));
  EXPECT_EQ(b.offset, glm::vec3(1, 2, 3));
  EXPECT_EQ(scene->Find("c")->GetComponent<Probe>()->label, "two words");
}

TEST_F(OverrideTest, BadOverridesGiveTheirMessageAndBuildNothing) {
  struct Case {
    const char* set;
    const char* message;
  } cases[] = {
      {"x/y:Probe.count=1", "o.json: x/y: --set: no such object"},
      {"a/b:Nope.count=1", "o.json: a/b: --set: unknown component type \"Nope\""},
      {"a:Probe.count=1", "o.json: a: --set: the object has no Probe"},
      {"a/b:Probe.cuont=1",
       "o.json: a/b: Probe.cuont: --set: unknown field (Probe has: count speed flag label offset "
       "turn mode sides other peer steps onPing)"},
      {"a/b:Probe.count=abc", "o.json: a/b: Probe.count: --set: expected an integer"},
      {"a/b:Probe.count=4294967296", "o.json: a/b: Probe.count: --set: integer out of range"},
      {"a/b:Probe.speed=1e400",
       "o.json: a/b: Probe.speed: --set: value: line 1 column 1: number out of range: 1e400"},
      {"a/b:Probe.other=@zz",
       "o.json: a/b: Probe.other: --set: \"@zz\" names nothing (no top-level object \"zz\")"},
      {"a/b:Probe.onPing=[{\"target\":\"@c\",\"method\":\"Pong\"}]",
       "o.json: a/b: Probe.onPing: --set: [0]: \"@c\" has no method \"Pong\" (its components: "
       "Probe)"},
      {"a/b:Needy.target=null", "o.json: a/b: Needy.target: required reference is empty"},
  };
  for (const Case& c : cases) {
    try {
      Load({c.set});
      ADD_FAILURE() << c.set << " loaded";
    } catch (const SceneError& e) {
      // Wrapped in std::string because what() and message are both char pointers, which EXPECT_EQ
      // would compare by address.
      EXPECT_EQ(e.what(), std::string(c.message));
    }
    EXPECT_EQ(Probe::s_alive, 0) << c.set;
  }
}

}  // namespace
