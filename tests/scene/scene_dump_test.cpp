#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/scene/scene_loader.h"
#include "game/registration_list.h"
#include "scene/scene_test_support.h"

namespace {

using engine::Json;

// The parent is turned and scaled while the child has just an offset, so a dump that wrote local
// poses would show b at (0, 0, 1) with no rotation.
constexpr const char* kScene = R"({"objects": [
    {"name": "a", "position": [1, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "children": [{"name": "b", "position": [0, 0, 1], "active": false}]},
    {"name": "c"}],
  "templates": [{"name": "shard"}]})";

void ExpectVec(const Json& v, const glm::vec3& expected, const std::string& what) {
  // A failed ASSERT returns from this helper alone, which keeps the loop from indexing a value of
  // the wrong shape; the caller carries on.
  ASSERT_TRUE(v.is_array() && v.size() == 3) << what << ": " << v.dump();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(v[i].get<float>(), expected[i], 1e-4) << what << ": " << v.dump();
}

// The dump lists live objects parents first with their world pose and active flags; templates
// are not part of the running scene.
void ExpectDumpedObjects(const Json& dump) {
  const Json& objects = dump.at("objects");
  // The count has to hold before the fixed indexes below are used, since indexing a const JSON
  // array past its end is undefined.
  ASSERT_EQ(objects.size(), 3u) << dump.dump();
  const char* paths[] = {"a", "a/b", "c"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(objects[i].at("path"), paths[i]);
  EXPECT_EQ(objects[1].at("activeSelf"), false);
  EXPECT_EQ(objects[1].at("activeInHierarchy"), false);
  EXPECT_EQ(objects[2].at("activeInHierarchy"), true);
  // The parent turns and scales the child's offset: (0, 0, 1) becomes (2, 0, 0) from a.
  ExpectVec(objects[1].at("position"), {3, 0, 0}, "world position");
  ExpectVec(objects[1].at("euler"), {0, 90, 0}, "world Euler angles");
  ExpectVec(objects[0].at("scale"), {2, 2, 2}, "scale");
  // Compared as text because -0.0 == 0.0 is true for numbers, while the dump of a negative zero
  // reads "-0.0".
  EXPECT_EQ(objects[2].at("euler").dump(), "[0.0,0.0,0.0]") << "no negative zero";
  EXPECT_EQ(objects[2].at("components"), Json::array());
}

TEST(SceneDumpTest, WritesPathsFlagsWorldPoseAndFields) {
  scenetest::RegisterTestTypes();
  {
    auto scene = engine::LoadSceneFromText(kScene, "dump.json");
    ExpectDumpedObjects(engine::DumpScene(*scene));

    auto probes = engine::LoadSceneFromText(R"({"objects": [{"name": "p", "components": [
        {"type": "Probe", "count": 3, "mode": "Fast", "sides": ["Right"], "other": "@q",
         "peer": "@q:Probe", "turn": [0, 0, 0], "enabled": false,
         "onPing": [{"target": "@q", "method": "Ping"}]}]},
        {"name": "q", "components": [{"type": "Probe"}]}]})",
                                            "fields.json");
    const Json entry = engine::DumpScene(*probes)["objects"][0]["components"][0];
    EXPECT_EQ(entry.at("type"), "Probe");
    EXPECT_EQ(entry.at("enabled"), false);
    const Json& f = entry.at("fields");
    EXPECT_EQ(f.at("count"), 3);
    EXPECT_EQ(f.at("mode"), "Fast");
    // Given as a list of names but dumped as the value itself, unlike `mode`, which stays a name.
    EXPECT_EQ(f.at("sides"), scenetest::kRight);
    EXPECT_EQ(f.at("other"), "@q");
    EXPECT_EQ(f.at("peer"), "@q:Probe");
    EXPECT_EQ(f.at("turn").dump(), "[0.0,0.0,0.0]");
    // The target was given as "@q"; the dump names the component the call was bound to as well.
    EXPECT_EQ(f.at("onPing"), Json::parse(R"([{"target": "@q:Probe", "method": "Ping"}])"));
    // The scene does not set this field, yet the dump lists it.
    EXPECT_EQ(f.at("label"), "");
  }
  // Both scenes ended with the block above, so no Probe may be left alive.
  EXPECT_EQ(scenetest::Probe::s_alive, 0);
}

struct ProgramRun {
  int status;
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the headless program with a settings and analytics file of the test's own.
ProgramRun Headless(const std::string& args) {
  // The program's output files and its own settings and analytics are created up front to get
  // their paths. Those paths are quoted for the shell here; `args` is pasted in as it is, so
  // callers quote their own.
  const std::string out = scenetest::WriteTempFile("stdout.txt", "");
  const std::string err = scenetest::WriteTempFile("stderr.txt", "");
  const std::string settings = scenetest::WriteTempFile("settings.json", "{}");
  const std::string analytics = scenetest::WriteTempFile("analytics.jsonl", "");
  const std::string command = std::string(SPINDUEL_BIN) + " --headless --settings '" + settings +
                              "' --analytics '" + analytics + "' " + args + " >'" + out + "' 2>'" +
                              err + "'";
  const int raw = std::system(command.c_str());
  // system() gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and
  // WEXITSTATUS makes it 2 again. A run that did not exit normally becomes -1, which matches no
  // expected status.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
}

TEST(HeadlessSceneTest, DumpsTheSceneAtExit) {
  const std::string scene = scenetest::WriteTempFile("scene.json", kScene);
  const std::string dump = scenetest::WriteTempFile("dump.json", "");
  const ProgramRun run = Headless("--scene '" + scene + "' --frames 3 --dump '" + dump + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  // The dump file starts out empty, so a program that wrote nothing makes the parse throw.
  ExpectDumpedObjects(Json::parse(ReadAll(dump)));
}

TEST(HeadlessSceneTest, BadSceneOrOverrideExitsWithStatus2AndOneLine) {
  const std::string scene = scenetest::WriteTempFile("scene.json", kScene);
  // The text is 22 characters long and stops where a value should start, hence the error at column
  // 23 below.
  const std::string broken = scenetest::WriteTempFile("broken.json", R"({"objects": [{"name": )");
  struct Case {
    std::string args, message;
  } cases[] = {
      {"--scene '" + scene + "' --set a/b:Transform.x=1",
       "spinduel: " + scene + ": a/b: --set: unknown component type \"Transform\"\n"},
      {"--scene '" + scene + "' --set a/b=1",
       "spinduel: --set: \"a/b=1\": missing ':' between the object and the type (expected "
       "path/to/object:Type.field=value)\n"},
      {"--scene '" + scene + ".missing'",
       "spinduel: " + scene + ".missing: cannot open: No such file or directory\n"},
      {"--scene '" + broken + "'",
       "spinduel: " + broken +
           ": line 1 column 23: syntax error while parsing value - unexpected end of input; "
           "expected '[', '{', or a literal\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Headless(c.args + " --frames 1");
    EXPECT_EQ(run.status, 2) << c.args;
    // The whole of stderr is compared, so an extra line fails the case too.
    EXPECT_EQ(run.err, c.message) << c.args;
  }
}

}  // namespace

// Every field of the real duel, written by the dump and read back through --set, keeps its
// value: what a field writes, its reader takes.
TEST(DuelSceneDumpTest, EveryDumpedFieldReadsBackThroughSet) {
  Mirthwell::RegisterGameTypes();
  const std::string path = std::string(SPINDUEL_SOURCE_DIR) + "/assets/scenes/duel.json";
  const Json before = engine::DumpScene(*engine::LoadScene(path));
  std::vector<engine::FieldOverride> overrides;
  for (const Json& object : before.at("objects")) {
    std::set<std::string> seen;
    for (const Json& component : object.at("components")) {
      const std::string type = component.at("type");
      if (!seen.insert(type).second)
        continue;  // --set reaches the first component of a type
      // The value is turned back into JSON text, the form an override carries after its '='.
      for (const auto& [field, value] : component.at("fields").items())
        overrides.push_back({object.at("path"), type, field, value.dump()});
    }
  }
  ASSERT_FALSE(overrides.empty());
  // Computed values (a rect's screen rectangle) are dumped but refuse to be set; drop each
  // as it is named and try again.
  std::unique_ptr<engine::Scene> scene;
  // Each failed load must take exactly one override off the list, so the loop ends. An error other
  // than "cannot be set" ends the test at once.
  while (!scene) {
    try {
      scene = engine::LoadScene(path, overrides);
    } catch (const engine::SceneError& e) {
      const std::string what = e.what();
      ASSERT_TRUE(what.ends_with("cannot be set")) << what;
      const std::size_t count = overrides.size();
      std::erase_if(overrides, [&](const engine::FieldOverride& o) {
        // The separators on both sides make the match exact: a field whose name merely begins with
        // the refused one is kept.
        return what.find(": " + o.objectPath + ": " + o.typeName + "." + o.field + ": ") !=
               std::string::npos;
      });
      // If nothing were removed, the next load would fail in the same way and the loop would never
      // finish.
      ASSERT_EQ(overrides.size(), count - 1) << what;
    }
  }
  // Dropped fields are compared as well, so computed values must come out the same after the
  // reload.
  EXPECT_EQ(engine::DumpScene(*scene), before);
}
