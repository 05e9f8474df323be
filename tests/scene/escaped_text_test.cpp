// Names, keys and values from a scene file or a --set reach the error message escaped: a newline,
// an ESC sequence, a C1 control or a stray byte can neither break the line nor drive the terminal.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "scene/scene_test_support.h"
#include "support/message_check_support.h"

namespace {

using engine::SceneError;
using scenetest::Probe;

struct HostileText {
  const char* name;
  std::string scene;             // the objects of the file
  std::vector<std::string> set;  // --set texts
  std::string message;           // the whole message
};

void PrintTo(const HostileText& c, std::ostream* os) {
  *os << c.name;
}

// Objects "a" (a Probe with the given fields), "b" (a Probe), "b\u0085" (nothing) and "m\u0085"
// (a Marker); object names may hold C1 controls, which the name check lets through.
std::string Scene(const std::string& probeFields) {
  return R"({"objects": [{"name": "a", "components": [{"type": "Probe")" +
         (probeFields.empty() ? "" : ", " + probeFields) + R"(}]},
    {"name": "b", "components": [{"type": "Probe"}]}, {"name": "b\u0085"},
    {"name": "m\u0085", "components": [{"type": "Marker"}]}]})";
}

constexpr const char* kProbeFields =
    "(Probe has: count speed flag label offset turn mode sides other peer steps onPing)";

class EscapedSceneText : public testing::TestWithParam<HostileText> {
 protected:
  void SetUp() override { scenetest::RegisterTestTypes(); }
};

TEST_P(EscapedSceneText, MessageIsOneLineWithTheTextEscaped) {
  const HostileText& c = GetParam();
  try {
    std::vector<engine::FieldOverride> overrides;
    for (const std::string& s : c.set)
      overrides.push_back(engine::ParseOverride(s));
    auto scene = engine::LoadSceneFromText(c.scene, "bad.json", overrides);
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_EQ(e.what(), c.message);
    EXPECT_TRUE(test_support::IsOnePrintableLine(e.what()));
  }
  EXPECT_EQ(Probe::s_alive, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapedSceneText,
    testing::Values(
        HostileText{"UnknownType",
                    R"({"objects": [{"name": "a", "components": [{"type": "Pro\u001b[2Jbe"}]}]})",
                    {},
                    R"(bad.json: a: components[0]: unknown component type "Pro\u001b[2Jbe")"},
        HostileText{
            "UnknownField",
            Scene(R"("co\nunt\u001b[31m": 1)"),
            {},
            std::string(R"(bad.json: a: Probe.co\nunt\u001b[31m: unknown field )") + kProbeFields},
        HostileText{"UnknownObjectKey",
                    R"({"objects": [{"name": "a", "pos\u0085ition": [0, 0, 0]}]})",
                    {},
                    R"(bad.json: a: unknown key "pos\u0085ition")"},
        HostileText{"DuplicateKey",
                    R"({"objects": [], "x\u001b": 1, "x\u001b": 2})",
                    {},
                    R"(bad.json: line 1 column 31: duplicate key "x\u001b")"},
        HostileText{"WrongTypeInAnObjectNamedWithC1",
                    R"({"objects": [{"name": "a\u009b2J", "components":
                        [{"type": "Probe", "count": "3"}]}]})",
                    {},
                    R"(bad.json: a\u009b2J: Probe.count: expected an integer)"},
        HostileText{"UnknownMember",
                    Scene(R"("mode": "Med\nium")"),
                    {},
                    R"(bad.json: a: Probe.mode: unknown member "Med\nium" (members: Slow Fast))"},
        HostileText{"UnknownFlag",
                    Scene(R"("sides": ["U\u009bp"])"),
                    {},
                    R"(bad.json: a: Probe.sides: unknown flag "U\u009bp")"},
        HostileText{"ReferenceToNothing",
                    Scene(R"("other": "@c\u001b[0m")"),
                    {},
                    R"(bad.json: a: Probe.other: "@c\u001b[0m" names nothing )"
                    R"((no top-level object "c\u001b[0m"))"},
        HostileText{"ReferenceToNoChild",
                    Scene(R"("other": "@b\u0085/wh\neel")"),
                    {},
                    R"(bad.json: a: Probe.other: "@b\u0085/wh\neel" names nothing )"
                    R"((b\u0085 has no child "wh\neel"))"},
        HostileText{"ReferenceToMissingComponent",
                    Scene(R"("peer": "@m\u0085:Probe")"),
                    {},
                    R"(bad.json: a: Probe.peer: "@m\u0085:Probe" names nothing )"
                    R"((m\u0085 has no Probe))"},
        HostileText{"UnknownMethod",
                    Scene(R"("onPing": [{"target": "@b", "method": "P\u001bing"}])"),
                    {},
                    R"(bad.json: a: Probe.onPing: [0]: "@b" has no method "P\u001bing" )"
                    R"((its components: Probe))"},
        HostileText{
            "RangeErrorInAnObjectNamedWithC1",
            R"({"objects": [{"name": "a\u0085", "position": [0, 1e30, 0]}]})",
            {},
            R"(bad.json: a\u0085: position: out of range: 1e+30 (expected -10000 to 10000))"},
        HostileText{"SyntaxErrorAfterAC1Control",
                    "{\"objects\": [{\"name\": \"a\xC2\x85",
                    {},
                    R"(bad.json: line 1 column 27: syntax error while parsing value - invalid )"
                    R"(string: missing closing quote; last read: '"a\u0085')"},
        // What a --set names comes from the command line, bytes and all.
        HostileText{"SetOnNoObject",
                    Scene(""),
                    {"a\n\xff:Probe.count=1"},
                    R"(bad.json: a\n\xff: --set: no such object)"},
        HostileText{"SetOfUnknownType",
                    Scene(""),
                    {"a:Pr\x1bobe.count=1"},
                    R"(bad.json: a: --set: unknown component type "Pr\u001bobe")"},
        HostileText{
            "SetOfUnknownField",
            Scene(""),
            {"a:Probe.co\xC2\x9Bunt=1"},
            std::string(R"(bad.json: a: Probe.co\u009bunt: --set: unknown field )") + kProbeFields},
        HostileText{"SetOfBadValue",
                    Scene(""),
                    {"a:Probe.mode=Me\x1b"
                     "d\xff"},
                    R"(bad.json: a: Probe.mode: --set: value: line 1 column 5: invalid UTF-8)"},
        HostileText{"SetOfUnknownMember",
                    Scene(""),
                    {"a:Probe.mode=Me\x1b"
                     "d"},
                    R"(bad.json: a: Probe.mode: --set: unknown member "Me\u001bd" )"
                    R"((members: Slow Fast))"},
        HostileText{"SetMalformed",
                    Scene(""),
                    {"a\x1b\xff:Probe.count"},
                    R"("a\u001b\xff:Probe.count": missing '=' )"
                    R"((expected path/to/object:Type.field=value))"}),
    [](const testing::TestParamInfo<HostileText>& info) { return std::string(info.param.name); });

}  // namespace
