#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/touch_script.h"

namespace {

using engine::PointerEvent;
using engine::TouchScript;
using engine::TouchScriptError;

TEST(TouchScriptTest, ParsesEveryVerbIdsCommentsAndBlankLines) {
  const TouchScript s = TouchScript::Parse(
      "# warm-up\n"
      "\n"
      "0.5 down 10 20\n"
      "0.5\tdrag 11.5 -3 2   # a second finger\n"
      "1 up 12 22 2\r\n"
      "1.25 click 5e2 1e1\n"
      "2 key Escape\n",
      "s.txt");
  const auto& e = s.events();
  // Seven lines of text, two of them without an event, and the click counts twice: down, drag, up,
  // down, up, key.
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].line, 3);
  EXPECT_EQ(e[0].pointer.kind, PointerEvent::Kind::Down);
  EXPECT_EQ(e[0].pointer.pointerId, 0);
  EXPECT_EQ(e[1].pointer.kind, PointerEvent::Kind::Drag);
  EXPECT_EQ(e[1].pointer.position, glm::vec2(11.5f, -3));
  EXPECT_EQ(e[1].pointer.pointerId, 2);
  EXPECT_EQ(e[2].time, 1.0);
  // A click is a press and a release at one point, both at its time.
  EXPECT_EQ(e[3].pointer.kind, PointerEvent::Kind::Down);
  EXPECT_EQ(e[4].pointer.kind, PointerEvent::Kind::Up);
  EXPECT_EQ(e[4].pointer.position, glm::vec2(500, 10));
  EXPECT_EQ(e[4].time, 1.25);
  EXPECT_TRUE(e[5].isKey);
  EXPECT_EQ(e[5].key, "Escape");
  EXPECT_TRUE(TouchScript::Parse("", "empty").events().empty());
}

TEST(TouchScriptTest, MalformedLinesNameTheFileAndLine) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"0 tap 1 2", "in.txt:1: unknown event \"tap\""},
      // What the script holds is escaped in the message, which stays one line.
      {"0 t\x1b[2Jap 1 2", "in.txt:1: unknown event \"t\\u001b[2Jap\""},
      {"0 down \xff\xC2\x9B 2", "in.txt:1: X coordinate \"\\xff\\u009b\" is not a number"},
      {"0 down 1", "in.txt:1: missing Y coordinate"},
      {"0 click", "in.txt:1: missing X coordinate"},
      {"0 down 1 y", "in.txt:1: Y coordinate \"y\" is not a number"},
      {"soon down 1 2", "in.txt:1: time \"soon\" is not a number"},
      {"0x1 down 1 2", "in.txt:1: time \"0x1\" is not a number"},
      {"nan down 1 2", "in.txt:1: time \"nan\" is not a number"},
      {"0 down 1 2\n# note\n2 up 1 2\n1 down 1 2",
       "in.txt:4: time \"1\" is earlier than the line before"},
      {"-1 down 1 2", "in.txt:1: time \"-1\" is negative"},
      {"0 down 1 2 -1", "in.txt:1: pointer id \"-1\" is negative"},
      {"0 down 1 2 1.5", "in.txt:1: pointer id \"1.5\" is not a whole number"},
      {"0 down 1 2 99999999999", "in.txt:1: pointer id \"99999999999\" is too large"},
      {"0 down 1 2 3 4", "in.txt:1: unexpected \"4\""},
      {"0 click 1 2 3", "in.txt:1: unexpected \"3\""},
      {"0 key", "in.txt:1: missing key name"},
      {"0 key A B", "in.txt:1: unexpected \"B\""},
      {"0", "in.txt:1: missing event"},
      {"0 down 1e39 2", "in.txt:1: X coordinate \"1e39\" is not a number"},
      {std::string("0 down 1 2\n0 up 1\0002", 19), "in.txt:2: NUL byte"},
  };
  for (const Case& c : cases) {
    try {
      TouchScript::Parse(c.text, "in.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const TouchScriptError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

TEST(TouchScriptTest, EventsGoOutInTheFirstFrameThatReachesTheirTime) {
  TouchScript s = TouchScript::Parse("0 down 1 1\n0.05 drag 2 2\n0.05 key A\n0.1 up 3 3\n", "t");
  // Frame times as the scene adds them up in single precision.
  const float dt = 1.0f / 60.0f;
  double now = 0;
  std::vector<std::size_t> counts;
  for (int frame = 1; frame <= 7; ++frame) {
    now += dt;
    s.QueueDue(now);
    engine::Input::Deliver();
    counts.push_back(engine::Input::PointerEventsThisFrame().size() +
                     (engine::Input::KeyPressedThisFrame("A") ? 1 : 0));
  }
  // 0 is due in frame 1, 0.05 in frame 3, 0.1 in frame 6 (single-precision steps run a hair long).
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 0, 2, 0, 0, 1, 0}));
  EXPECT_TRUE(s.Finished());
}

TEST(TouchScriptTest, SpaceAndEnterPressThePointerAtTheMiddleOfTheScreen) {
  engine::Screen::SetSize(1080, 1920);
  using Kind = PointerEvent::Kind;
  struct Step {
    const char* key;
    bool down;
    std::vector<Kind> events;
    bool held;
  };
  // Space and Enter held together are one press, let go with the last of them.
  const Step steps[] = {{"Space", true, {Kind::Down}, true},
                        {"Return", true, {}, true},
                        {"Space", false, {}, true},
                        {"Return", false, {Kind::Up}, false},
                        {"Keypad Enter", true, {Kind::Down}, true},
                        {"A", true, {}, true},
                        {"Keypad Enter", false, {Kind::Up}, false},
                        {"A", false, {}, false}};
  for (const Step& step : steps) {
    if (step.down)
      engine::Input::QueueKey(step.key);
    else
      engine::Input::QueueKeyUp(step.key);
    engine::Input::Deliver();
    std::vector<Kind> kinds;
    for (const PointerEvent& e : engine::Input::PointerEventsThisFrame()) {
      kinds.push_back(e.kind);
      EXPECT_EQ(e.pointerId, engine::Input::kKeyTapPointerId);
      EXPECT_EQ(e.position, glm::vec2(540, 960));
    }
    EXPECT_EQ(kinds, step.events) << step.key << (step.down ? " down" : " up");
    EXPECT_EQ(engine::Input::PointerHeld(), step.held) << step.key;
  }
}

}  // namespace

namespace {

// A script of half a million clicks at one instant: a frame takes at most kMaxEventsPerFrame of
// its million events, the rest follow in the next frames, every one of them once and in order.
TEST(TouchFlood, AMillionEventsAtOneInstantAreSpreadOverFramesInOrder) {
  using Kind = PointerEvent::Kind;
  constexpr int kClicks = 500'000;
  std::string text;
  for (int i = 0; i < kClicks; ++i)
    text += "0 click " + std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\n";
  text += "0 key Escape\n";
  TouchScript script = TouchScript::Parse(text, "flood.txt");
  script.QueueDue(0);
  ASSERT_TRUE(script.Finished());

  long delivered = 0, frames = 0, keys = 0;
  bool inOrder = true;
  for (;;) {
    engine::Input::Deliver();
    const auto& events = engine::Input::PointerEventsThisFrame();
    keys += static_cast<long>(engine::Input::KeysThisFrame().size());
    if (events.empty())
      break;
    ++frames;
    ASSERT_LE(events.size(), engine::Input::kMaxEventsPerFrame);
    // The first frame's share starts with a press, and the polled pointer saw it.
    if (frames == 1) {
      EXPECT_TRUE(engine::Input::PointerPressedThisFrame());
    }
    for (const PointerEvent& e : events) {
      const long click = delivered / 2;
      const glm::vec2 at(static_cast<float>(click % 1000), static_cast<float>(click / 1000));
      const Kind kind = delivered % 2 == 0 ? Kind::Down : Kind::Up;
      inOrder = inOrder && e.kind == kind && e.position == at;
      ++delivered;
    }
  }
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(delivered, 2L * kClicks);
  EXPECT_EQ(frames, (2L * kClicks + 255) / 256);
  EXPECT_EQ(keys, 1);
}

}  // namespace
