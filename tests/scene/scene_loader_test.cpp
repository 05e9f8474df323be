#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_runner.h"
#include "scene/scene_test_support.h"

namespace {

using engine::LoadSceneFromText;
using engine::SceneError;
using scenetest::Marker;
using scenetest::Needy;
using scenetest::Probe;

// {"objects": [...]} around the given objects.
std::string Objects(const std::string& objects) {
  // The wrapper puts 13 characters before the first object, and column numbers in the table count
  // them, so changing its spacing shifts those.
  return R"({"objects": [)" + objects + "]}";
}

// An object "a" with one Probe carrying the given fields, and two targets: "b" with a Probe and
// "m" with a Marker.
std::string ProbeScene(const std::string& fields) {
  // The comma goes in only with fields, since a trailing one would be a syntax error: an empty
  // string gives {"type": "Probe"}, and "count": 3 gives {"type": "Probe", "count": 3}. No object
  // here is called "c", which the row for a missing object relies on.
  return Objects(R"({"name": "a", "components": [{"type": "Probe")" +
                 (fields.empty() ? "" : ", " + fields) + R"(}]},
    {"name": "b", "components": [{"type": "Probe"}]},
    {"name": "m", "components": [{"type": "Marker"}]})");
}

// Tests hold their scene in a local of the test body, so it is destroyed before TearDown runs and
// s_alive must be back at 0 by then.
class SceneLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    scenetest::RegisterTestTypes();
    // The counter is static and carries over from earlier tests in the process. s_alive is not
    // reset, so a leak stays visible to the check in TearDown.
    Probe::s_created = 0;
  }
  void TearDown() override { EXPECT_EQ(Probe::s_alive, 0) << "a component outlived its scene"; }
};

struct BadFile {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores.
  const char* name;
  std::string text;
  std::string message;  // the whole message, after "bad.json: "
};

class BadSceneFile : public SceneLoaderTest, public testing::WithParamInterface<BadFile> {};

// Each bad file gives exactly its one-line message, and nothing of the scene survives: no
// component stays alive and none was woken.
TEST_P(BadSceneFile, GivesItsMessageAndBuildsNothing) {
  try {
    auto scene = LoadSceneFromText(GetParam().text, "bad.json");
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_EQ(e.what(), "bad.json: " + GetParam().message);
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
  }
  // Some rows hold a good Probe before the bad part, as UnknownType does with object "p", so a
  // loader that builds while reading must have undone that by now.
  EXPECT_EQ(Probe::s_alive, 0);
  EXPECT_EQ(Probe::s_created, 0);
}

// The top-level object and depth - 1 arrays inside it.
std::string Nested(int depth) {
  // The object itself is level 1, so depth 65 writes 64 opening brackets. The text before them
  // takes 12 characters, which puts the last one, the 65th level, at column 12 + 64 = 76. depth
  // must be at least 1.
  return R"({"objects": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneFile,
    testing::Values(
        // What the registry knows.
        BadFile{"UnknownType", Objects(R"({"name": "p", "components": [{"type": "Probe"}]},
                           {"name": "a", "components": [{"type": "Probe"}, {"type": "Nope"}]})"),
                R"(a: components[1]: unknown component type "Nope")"},
        BadFile{"UnknownField", Objects(R"({"name": "a", "children": [
                             {"name": "b", "components": [{"type": "Probe", "cuont": 1}]}]})"),
                "a/b: Probe.cuont: unknown field (Probe has: count speed flag label offset turn "
                "mode sides other peer steps onPing)"},
        BadFile{"WrongValueType", ProbeScene(R"("count": "3")"),
                "a: Probe.count: expected an integer"},
        BadFile{"WrongVectorLength", ProbeScene(R"("offset": [1, 2])"),
                "a: Probe.offset: expected an array of 3 numbers"},
        BadFile{"WrongListElement", ProbeScene(R"("steps": [1, "x"])"),
                "a: Probe.steps: [1]: expected an integer"},
        BadFile{"UnknownEnumMember", ProbeScene(R"("mode": "Medium")"),
                R"(a: Probe.mode: unknown member "Medium" (members: Slow Fast))"},
        BadFile{"EnumOutOfRange", ProbeScene(R"("mode": 2)"),
                "a: Probe.mode: expected a member name (members: Slow Fast)"},
        BadFile{"UnknownFlag", ProbeScene(R"("sides": ["Left", "Up"])"),
                R"(a: Probe.sides: unknown flag "Up")"},
        BadFile{"UnknownEnabledValue", ProbeScene(R"("enabled": 1)"),
                "a: Probe.enabled: expected true or false"},
        // References.
        BadFile{"ReferenceToNoObject", ProbeScene(R"("other": "@c")"),
                R"(a: Probe.other: "@c" names nothing (no top-level object "c"))"},
        BadFile{"ReferenceToNoChild", ProbeScene(R"("other": "@b/wheel/nut")"),
                R"(a: Probe.other: "@b/wheel/nut" names nothing (b has no child "wheel"))"},
        BadFile{"ReferenceToNoTemplate", ProbeScene(R"("other": "@#shard")"),
                R"(a: Probe.other: "@#shard" names nothing (no template "shard"))"},
        BadFile{"ReferenceWithoutAt", ProbeScene(R"("other": "b")"),
                R"(a: Probe.other: expected a reference starting with "@", got "b")"},
        BadFile{"ComponentReferenceToWrongType", ProbeScene(R"("peer": "@m:Marker")"),
                R"(a: Probe.peer: "@m:Marker" is a Marker, expected a Probe)"},
        BadFile{"ComponentReferenceToObjectWithoutIt", ProbeScene(R"("peer": "@m")"),
                R"(a: Probe.peer: "@m" has no Probe)"},
        BadFile{"ComponentReferenceToMissingComponent", ProbeScene(R"("peer": "@m:Probe")"),
                R"(a: Probe.peer: "@m:Probe" names nothing (m has no Probe))"},
        BadFile{"ObjectReferenceNamingAComponent", ProbeScene(R"("other": "@b:Probe")"),
                R"(a: Probe.other: "@b:Probe" names a component; an object reference is "@path")"},
        BadFile{"RequiredReferenceEmpty",
                Objects(R"({"name": "p", "components": [{"type": "Probe"}]},
                           {"name": "a", "components": [{"type": "Needy"}]})"),
                "a: Needy.target: required reference is empty"},
        BadFile{"RequiredReferenceNull",
                Objects(R"({"name": "a", "components": [{"type": "Needy", "target": null}]})"),
                "a: Needy.target: required reference is empty"},
        BadFile{"UnknownMethodInTarget",
                ProbeScene(R"("onPing": [{"target": "@b", "method": "Ping"},
                                         {"target": "@m", "method": "Pnog"}])"),
                R"(a: Probe.onPing: [1]: "@m" has no method "Pnog" (its components: Marker))"},
        BadFile{"TargetWithoutMethod", ProbeScene(R"("onPing": [{"target": "@m"}])"),
                R"(a: Probe.onPing: [0]: expected {"target": "@path", "method": "Name"})"},
        // Numbers outside their field.
        BadFile{"IntegerPast32Bits", ProbeScene(R"("count": 2147483648)"),
                "a: Probe.count: integer out of range"},
        BadFile{"IntegerBelow32Bits", ProbeScene(R"("count": -2147483649)"),
                "a: Probe.count: integer out of range"},
        BadFile{"IntegerPast63Bits", ProbeScene(R"("count": 9223372036854775808)"),
                "a: Probe.count: integer out of range"},
        BadFile{"IntegerPast64Bits", ProbeScene(R"("count": 18446744073709551616)"),
                "a: Probe.count: integer out of range"},
        BadFile{"LayerPast32Bits", Objects(R"({"name": "a", "layer": 4294967296})"),
                "a: layer: integer out of range"},
        BadFile{"FloatPastSinglePrecision", ProbeScene(R"("speed": 1e39)"),
                "a: Probe.speed: number out of range"},
        BadFile{"NumberPastDouble", Objects(R"({"name": "a", "position": [0, 1e400, 0]})"),
                "line 1 column 44: number out of range: 1e400"},
        BadFile{"IntegerPastDouble",
                Objects(R"({"name": "a", "layer": )" + std::string(400, '9') + "}"),
                "line 1 column 37: number out of range: " + std::string(40, '9') + "..."},
        // The text itself.
        BadFile{"Empty", "", "the file is empty"},
        BadFile{"TooLarge", std::string((4 << 20) + 1, ' '),
                "file is larger than 4 MiB (4194305 bytes)"},
        BadFile{"NestedDeeperThan64", Nested(65), "line 1 column 76: nested deeper than 64 levels"},
        BadFile{"Nested64Deep", Nested(64), "objects[0]: expected an object"},
        BadFile{"SyntaxErrorWithPosition", "{\"objects\": [\n  {\"name\": \"a\",}\n]}",
                "line 2 column 16: syntax error while parsing object key - unexpected '}'; "
                "expected string literal"},
        BadFile{"Truncated", R"({"objects": [{"name": "a", "children": [{"na)",
                "line 1 column 45: syntax error while parsing object key - invalid string: "
                "missing closing quote; last read: '\"na'; expected string literal"},
        BadFile{"TruncatedAfterValue", R"({"objects": [{"name": "a")",
                "line 1 column 26: syntax error while parsing object - unexpected end of input; "
                "expected '}'"},
        BadFile{"UnterminatedLongString", R"({"objects": [{"name": ")" + std::string(5000, 'x'),
                "line 1 column 5024: syntax error while parsing value - invalid string: missing "
                "closing quote; last read: '\"" +
                    std::string(39, 'x') + "...'"},
        BadFile{"DuplicateKeys", Objects(R"({"name": "a", "name": "b"})"),
                R"(line 1 column 28: duplicate key "name")"},
        BadFile{"DuplicateKeysSpelledDifferently", Objects(R"({"name": "a", "n\u0061me": "b"})"),
                R"(line 1 column 28: duplicate key "name")"},
        BadFile{"NulByte", std::string(R"({"objects": [{"name": "a)") + '\0' + "\"}]}",
                "line 1 column 25: NUL byte in the file"},
        BadFile{"InvalidUtf8", Objects("{\"name\": \"caf\xE9\"}"),
                "line 1 column 27: invalid UTF-8"},
        BadFile{"ByteOrderMarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBF{}",
                "line 1 column 4: syntax error while parsing value - invalid literal; last read: "
                "'\xEF\xBB\xBF\\xef'"},
        // The shape of the file.
        BadFile{"TopLevelArray", "[]", "the top level must be an object"},
        BadFile{"UnknownTopLevelKey", R"({"object": []})",
                R"(unknown top-level key "object" (expected "objects" and "templates"))"},
        BadFile{"UnknownObjectKey", Objects(R"({"name": "a", "positon": [0, 0, 0]})"),
                R"(a: unknown key "positon")"},
        BadFile{"ObjectWithoutName", Objects(R"({"name": "a"}, {"tag": "x"})"),
                R"(objects[1]: missing "name")"},
        BadFile{"NameWithSlash", Objects(R"({"name": "a/b"})"),
                "objects[0]: name: must not contain '/' or ':'"},
        BadFile{"SiblingsWithOneName", Objects(R"({"name": "a"}, {"name": "a"})"),
                "a: another object at this path has the same name (names of siblings must differ "
                "so that references are unambiguous)"},
        BadFile{"ComponentWithoutType", Objects(R"({"name": "a", "components": [{}]})"),
                R"(a: components[0]: missing "type")"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// One Probe gets a value for every registered field, each different from the default, so a field
// the loader skips cannot pass by chance.
TEST_F(SceneLoaderTest, ReadsEveryKindOfFieldAndReference) {
  auto scene = LoadSceneFromText(R"({"objects": [
      {"name": "a", "components": [{"type": "Probe", "count": -7, "speed": 2.5, "flag": true,
        "label": "hi", "offset": [1, 2, 3], "turn": [0, 90, 0], "mode": "Fast",
        "sides": ["Left", "Right"], "other": "@#shard/piece", "peer": "@b/c:Probe",
        "steps": [4, 5], "onPing": [{"target": "@b/c", "method": "Ping"}]}]},
      {"name": "b", "children": [{"name": "c", "components": [{"type": "Marker"},
                                                               {"type": "Probe", "peer": "@b/c"}]}]}],
    "templates": [{"name": "shard", "children": [{"name": "piece"}]}]})",
                                 "good.json");
  const Probe& a = *scene->Find("a")->GetComponent<Probe>();
  Probe& c = *scene->Find("b/c")->GetComponent<Probe>();
  EXPECT_EQ(a.count, -7);
  EXPECT_EQ(a.speed, 2.5f);
  EXPECT_TRUE(a.flag);
  EXPECT_EQ(a.label, "hi");
  EXPECT_EQ(a.offset, glm::vec3(1, 2, 3));
  // The file gives turn as Euler angles in degrees but the field is a quaternion; converting back
  // rounds, hence the tolerance.
  EXPECT_NEAR(engine::QuatToEuler(a.turn).y, 90, 1e-3);
  EXPECT_EQ(a.mode, scenetest::Speed::Fast);
  EXPECT_EQ(a.sides, scenetest::kLeft | scenetest::kRight);
  EXPECT_EQ(a.other.Get(), scene->Find("#shard/piece"));
  EXPECT_EQ(a.peer.Get(), &c) << "a reference may point forward";
  EXPECT_EQ(c.peer.Get(), &c) << "\"@path\" picks the first component of the field's type";
  EXPECT_EQ(a.steps, (std::vector<int>{4, 5}));
  ASSERT_EQ(a.onPing.targets().size(), 1u);
  // The scene was not woken, so this also shows that loading alone wires the targets. Ping is a
  // Probe method, so the call has to pass over the Marker that comes first on b/c.
  a.onPing.Invoke();
  EXPECT_EQ(c.pings, 1);
}

TEST_F(SceneLoaderTest, BuildsObjectsWithTheirPoseAndFlagsAndWakesNothing) {
  // The text starts with a UTF-8 byte order mark, which the loader must skip once; a second one is
  // an error in the table above.
  auto scene = LoadSceneFromText("\xEF\xBB\xBF" + Objects(R"(
      {"name": "a", "tag": "Player", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "scale": [2, 2, 2], "active": false,
       "children": [{"name": "b", "components": [{"type": "Probe"}]}]},
      {"name": "c", "components": [{"type": "Probe"}, {"type": "Probe", "enabled": false}]})"),
                                 "bom.json");
  const engine::SceneObject& a = *scene->Find("a");
  EXPECT_EQ(a.tag(), "Player");
  EXPECT_EQ(a.layer(), 5);
  EXPECT_EQ(a.transform().localPosition(), glm::vec3(1, 2, 3));
  EXPECT_NEAR(a.transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(a.transform().localScale(), glm::vec3(2));
  EXPECT_FALSE(a.activeSelf());
  // b keeps its own flag although its parent is inactive: activeSelf is the object's own setting,
  // while activeInHierarchy also needs active ancestors.
  EXPECT_TRUE(scene->Find("a/b")->activeSelf());
  EXPECT_FALSE(scene->Find("a/b")->activeInHierarchy());
  EXPECT_FALSE(scene->Find("c")->components()[1]->enabled());
  EXPECT_EQ(Probe::s_created, 0) << "the caller wakes the scene";
  // Of the three Probes, the one on a/b sits under an inactive parent and the second on c is
  // disabled, which leaves the first on c to get OnCreate.
  scene->Awake();
  EXPECT_EQ(Probe::s_created, 1) << "only the enabled Probe on an active object";
}

// References from one part of a template to another must follow the copy, while references to
// objects outside it keep their target.
TEST_F(SceneLoaderTest, SpawnedTemplatesPointInsideTheirCopy) {
  auto scene =
      LoadSceneFromText(R"({"objects": [{"name": "world", "components": [{"type": "Probe"}]}],
    "templates": [{"name": "shard", "components": [
        {"type": "Probe", "other": "@#shard/piece", "peer": "@#shard/piece", "onPing": [
          {"target": "@#shard/piece", "method": "Ping"}, {"target": "@world", "method": "Ping"}]}],
      "children": [{"name": "piece", "components": [{"type": "Probe", "other": "@world"}]}]}]})",
                        "spawn.json");
  scene->Awake();
  EXPECT_EQ(Probe::s_created, 1) << "templates never wake";
  engine::SceneObject& copy = scene->Instantiate(*scene->Find("#shard"));
  // Two more than before: the copy's root and its piece, both woken within Instantiate, without a
  // frame being run.
  EXPECT_EQ(Probe::s_created, 3);
  // Taken from the copy by position, because looking up "#shard/piece" gives the template's own
  // piece.
  engine::SceneObject* piece = &copy.transform().GetChild(0).object();
  const Probe& root = *copy.GetComponent<Probe>();
  EXPECT_EQ(root.other.Get(), piece);
  EXPECT_EQ(root.peer.Get(), piece->GetComponent<Probe>());
  EXPECT_EQ(piece->GetComponent<Probe>()->other.Get(), scene->Find("world"));
  // One Invoke calls both targets, so the copied piece and world count one ping each. The
  // template's piece has to stay at 0, or the copy's event would still be wired to the template.
  root.onPing.Invoke();
  EXPECT_EQ(piece->GetComponent<Probe>()->pings, 1);
  EXPECT_EQ(scene->Find("world")->GetComponent<Probe>()->pings, 1);
  EXPECT_EQ(scene->Find("#shard/piece")->GetComponent<Probe>()->pings, 0);
}

TEST_F(SceneLoaderTest, NotificationToADestroyedTargetDoesNothing) {
  auto scene =
      LoadSceneFromText(ProbeScene(R"("onPing": [{"target": "@b", "method": "Ping"}])"), "t.json");
  scene->Awake();
  engine::Handle<Probe> target(scene->Find("b")->GetComponent<Probe>());
  scene->Destroy(*scene->Find("b"));
  engine::PlayFrame(*scene, 0.02f);
  ASSERT_FALSE(target) << "b is gone";
  // Still wired, the call skips the dead target instead of reaching freed memory (which the
  // sanitizer build reports).
  scene->Find("a")->GetComponent<Probe>()->onPing.Invoke();
}

// LoadScene reads from disk, and its messages start with the path it was given, in place of the
// label passed along with a text.
TEST_F(SceneLoaderTest, FilesAreReadWithTheSameChecks) {
  const std::string good = scenetest::WriteTempFile("good.json", ProbeScene(R"("count": 3)"));
  auto scene = engine::LoadScene(good);
  EXPECT_EQ(scene->Find("a")->GetComponent<Probe>()->count, 3);
  EXPECT_EQ(scene->sourcePath(), good);
  scene.reset();

  const std::string big = scenetest::WriteTempFile("big.json", std::string((4 << 20) + 10, ' '));
  const std::string missing = std::filesystem::path(good).parent_path() / "missing.json";
  const std::string folder = std::filesystem::path(good).parent_path();
  struct Case {
    std::string path, message;
  } cases[] = {
      {big, big + ": file is larger than 4 MiB (4194314 bytes)"},
      {missing, missing + ": cannot open: No such file or directory"},
      {folder, folder + ": is a directory, not a scene file"},
  };
  for (const Case& c : cases) {
    try {
      engine::LoadScene(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const SceneError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// A reload that meets a broken file keeps the running scene and says why.
TEST_F(SceneLoaderTest, ReloadOfABrokenFileKeepsTheRunningScene) {
  // An empty field list leaves plain Probes on a and b. The later writes use the same name within
  // the same test, so they replace this very file.
  const std::string path = scenetest::WriteTempFile("reload.json", ProbeScene(""));
  engine::SceneRunner runner(path, {});
  engine::Scene* first = &runner.scene();
  // The runner has woken the scene by the time its constructor returns: one OnCreate each for a
  // and b, as m has just a Marker.
  EXPECT_EQ(Probe::s_created, 2);
  scenetest::WriteTempFile("reload.json", ProbeScene(R"("count": true)"));
  engine::LogCapture log;
  // The next Frame carries out the request, and must report the broken file in the log rather than
  // throw.
  runner.scene().RequestReload();
  runner.Frame(0.02f);
  EXPECT_EQ(&runner.scene(), first);
  EXPECT_EQ(engine::Scene::Current(), first) << "the broken scene took the running one's place";
  // The request is used up although the load failed, so the broken file is not tried again on the
  // next frame.
  EXPECT_FALSE(runner.scene().ReloadRequested());
  // Counts successful loads: the failed attempt leaves it at 1, and the repaired file below brings
  // it to 2.
  EXPECT_EQ(runner.loads(), 1);
  EXPECT_TRUE(log.Contains("reload failed, the current scene goes on: " + path +
                           ": a: Probe.count: expected an integer"));
  // Just the two Probes of the first scene: the failed load left none of its own.
  EXPECT_EQ(Probe::s_alive, 2);

  scenetest::WriteTempFile("reload.json", ProbeScene(R"("count": 4)"));
  runner.scene().RequestReload();
  runner.Frame(0.02f);
  EXPECT_EQ(runner.loads(), 2);
  EXPECT_EQ(runner.scene().Find("a")->GetComponent<Probe>()->count, 4);
  EXPECT_EQ(Probe::s_alive, 2) << "the old scene is gone";
}

}  // namespace
