#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/scene/scene_runner.h"

namespace {

using engine::Scene;
using engine::SceneObject;

// A function-local static, so the one list outlives every scene that writes to it and has to be
// cleared between tests.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Records every hook it receives as "<tag>.<Hook>".
class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  std::string tag;
  void OnCreate() override { Calls().push_back(tag + ".Create"); }
  void OnStart() override { Calls().push_back(tag + ".Start"); }
  void OnFrame() override { Calls().push_back(tag + ".Frame"); }
  void OnPhysicsStep() override { Calls().push_back(tag + ".Physics"); }
  void OnAfterFrame() override { Calls().push_back(tag + ".After"); }
  void OnEnable() override { Calls().push_back(tag + ".Enable"); }
  void OnDisable() override { Calls().push_back(tag + ".Disable"); }
  void OnDestroy() override { Calls().push_back(tag + ".Destroy"); }
};

// Returns the component so that a caller can disable it in the same statement or take a handle to
// it.
Recorder& AddRecorder(SceneObject& o, const std::string& tag) {
  return o.AddComponent<Recorder>(tag);
}

// Finds the first exact match, so "spawn" does not match "spawned". A missing call gives -1, which
// sorts before every real position.
int IndexOf(const std::string& call) {
  const auto& c = Calls();
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i] == call)
      return static_cast<int>(i);
  }
  return -1;
}

int CountOf(const std::string& call) {
  return static_cast<int>(std::count(Calls().begin(), Calls().end(), call));
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { Calls().clear(); }
  void Frame() { engine::PlayFrame(scene, 1.0f / 60.0f); }
  Scene scene;
};

TEST_F(LifecycleTest, EveryCreateOfALoadRunsBeforeAnyStart) {
  for (int i = 0; i < 5; ++i)
    AddRecorder(scene.CreateObject(std::string("o").append(std::to_string(i))), std::to_string(i));
  EXPECT_TRUE(Calls().empty()) << "no hook may run before the scene wakes";
  scene.Awake();
  Frame();
  int lastCreate = -1;
  // Larger than any position in the list. A missing Start gives -1, which becomes the minimum and
  // fails the check below.
  int firstStart = 1 << 30;
  for (int i = 0; i < 5; ++i) {
    lastCreate = std::max(lastCreate, IndexOf(std::to_string(i) + ".Create"));
    firstStart = std::min(firstStart, IndexOf(std::to_string(i) + ".Start"));
  }
  EXPECT_LT(lastCreate, firstStart);
  EXPECT_LT(IndexOf("0.Start"), IndexOf("0.Frame"));
}

// A component spawned from inside a frame hook gets OnCreate at once and OnStart before its
// first per-frame hook, and joins the walks only after the one it was created in.
class Spawner : public engine::Component {
 public:
  // Set before the object is created, so that later frames spawn no second one and the counts of 1
  // hold.
  bool spawned = false;
  void OnFrame() override {
    if (spawned)
      return;
    spawned = true;
    // The two marks bracket the creation: OnCreate has to land directly after "spawn" to prove it
    // ran inside the call.
    Calls().push_back("spawn");
    AddRecorder(scene().CreateObject("late"), "late");
    Calls().push_back("spawned");
  }
};

TEST_F(LifecycleTest, SpawnedComponentStartsBeforeItsFirstFrame) {
  scene.CreateObject("s").AddComponent<Spawner>();
  scene.Awake();
  Frame();
  EXPECT_EQ(IndexOf("late.Create"), IndexOf("spawn") + 1) << "OnCreate runs inside the spawn";
  EXPECT_EQ(CountOf("late.Frame"), 0) << "joins the next walk, not the current one";
  // Needed before the order check, which a missing Start (-1) would pass.
  ASSERT_GE(IndexOf("late.Start"), 0);
  // Both calls come from the first frame: the newcomer misses that frame's OnFrame walk but is
  // started in time for its OnAfterFrame walk.
  EXPECT_LT(IndexOf("late.Start"), IndexOf("late.After"));
  Frame();
  EXPECT_EQ(CountOf("late.Start"), 1);
  EXPECT_EQ(CountOf("late.Frame"), 1);
}

// Covers three ways to be off: the object itself, a parent above it, and the component alone.
TEST_F(LifecycleTest, InactiveObjectsAndDisabledComponentsGetNoHooks) {
  SceneObject& off = scene.CreateObject("off");
  off.SetActive(false);
  AddRecorder(off, "off");
  SceneObject& parent = scene.CreateObject("parent");
  parent.SetActive(false);
  AddRecorder(scene.CreateObject("child", &parent.transform()), "child");
  AddRecorder(scene.CreateObject("disabled"), "disabled").SetEnabled(false);
  scene.Awake();
  // Four frames make about 0.067 s, enough for three physics steps of 0.02 s, so a stray physics
  // hook would show up too.
  for (int i = 0; i < 4; ++i)
    Frame();
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(Calls().empty()) << Calls().front();

  // Waking the parent creates and enables the child within the call, before any frame runs;
  // OnStart waits for the next frame.
  parent.SetActive(true);
  EXPECT_EQ(IndexOf("child.Create"), 0);
  EXPECT_EQ(IndexOf("child.Enable"), 1);
  Frame();
  EXPECT_EQ(CountOf("child.Start"), 1);
  EXPECT_EQ(CountOf("child.Frame"), 1);
}

// Switches itself, or its object, off from inside OnCreate.
class OffAtCreate : public Recorder {
 public:
  OffAtCreate(std::string tag, bool wholeObject) : Recorder(std::move(tag)), whole(wholeObject) {}
  bool whole;
  void OnCreate() override {
    Recorder::OnCreate();
    if (whole)
      object().SetActive(false);
    else
      SetEnabled(false);
  }
};

// A component that switches off in OnCreate is not enabled behind its back; switched on again
// it is enabled once, and not created a second time.
TEST_F(LifecycleTest, OnCreateThatSwitchesOffLeavesTheComponentOff) {
  SceneObject& self = scene.CreateObject("self");
  auto& itself = self.AddComponent<OffAtCreate>("self", false);
  SceneObject& whole = scene.CreateObject("whole");
  whole.AddComponent<OffAtCreate>("whole", true);
  scene.Awake();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"self.Create", "whole.Create"}));
  Calls().clear();
  itself.SetEnabled(true);
  whole.SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"self.Enable", "whole.Enable"}));
}

TEST_F(LifecycleTest, SwitchingOffRunsOnDisableOnceAndStopsHooks) {
  SceneObject& parent = scene.CreateObject("parent");
  AddRecorder(scene.CreateObject("child", &parent.transform()), "child");
  scene.Awake();
  Frame();
  Calls().clear();
  parent.SetActive(false);
  // The repeat changes no state, so it must not add a second OnDisable.
  parent.SetActive(false);
  EXPECT_EQ(Calls(), std::vector<std::string>{"child.Disable"});
  Frame();
  EXPECT_EQ(CountOf("child.Frame"), 0);
  parent.SetActive(true);
  Frame();
  EXPECT_EQ(CountOf("child.Enable"), 1);
  EXPECT_EQ(CountOf("child.Create"), 0) << "created once only";
  EXPECT_EQ(CountOf("child.Start"), 0) << "started once only";
  EXPECT_EQ(CountOf("child.Frame"), 1);
}

TEST_F(LifecycleTest, FrameOrderAndPhysicsStepsFollowTheFixedStep) {
  AddRecorder(scene.CreateObject("a"), "a");
  scene.Awake();
  engine::PlayFrame(scene, 0);  // starts, takes no physics step
  Calls().clear();
  // 0.05 s of frames at 0.02 s physics: two steps, the rest carried.
  engine::PlayFrame(scene, 0.05f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Physics", "a.Physics", "a.Frame", "a.After"}));
  Calls().clear();
  engine::PlayFrame(scene, 0.01f);  // carried 0.01 + 0.01 makes one step
  EXPECT_EQ(CountOf("a.Physics"), 1);
  Calls().clear();
  engine::PlayFrame(scene, 5.0f);  // capped at 0.1 s: five steps, not 250
  EXPECT_EQ(CountOf("a.Physics"), 5);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesEmpty) {
  SceneObject& o = scene.CreateObject("o");
  Recorder& r = AddRecorder(o, "o");
  AddRecorder(scene.CreateObject("kid", &o.transform()), "kid");
  engine::Handle<Recorder> handle(&r);
  scene.Awake();
  Frame();
  Calls().clear();
  scene.Destroy(o);
  EXPECT_TRUE(handle) << "still there until the frame ends";
  Frame();
  EXPECT_FALSE(handle);
  EXPECT_EQ(CountOf("o.Frame"), 0) << "no hooks after being destroyed";
  // The child is torn down with its parent, and it too is disabled before it is destroyed.
  EXPECT_LT(IndexOf("kid.Disable"), IndexOf("kid.Destroy"));
  EXPECT_EQ(CountOf("o.Destroy"), 1);
  EXPECT_EQ(scene.Find("o"), nullptr);

  // A slot reused by a new object does not revive the old handle.
  AddRecorder(scene.CreateObject("n"), "n");
  EXPECT_FALSE(handle);
}

// Two objects (a root and a child elsewhere) destroyed in one frame are each torn down whole,
// and the scene's walk afterwards meets neither.
TEST_F(LifecycleTest, TwoDestroysInOneFrameBothLeaveTheScene) {
  SceneObject& a = scene.CreateObject("a");
  // The holder survives, so b has to be taken out of a living parent's children, while a leaves
  // the roots.
  SceneObject& holder = scene.CreateObject("holder");
  SceneObject& b = scene.CreateObject("b", &holder.transform());
  AddRecorder(a, "a");
  AddRecorder(b, "b");
  scene.Awake();
  Frame();
  Calls().clear();
  scene.Destroy(a);
  scene.Destroy(b);
  Frame();
  EXPECT_EQ(CountOf("a.Destroy"), 1);
  EXPECT_EQ(CountOf("b.Destroy"), 1);
  std::vector<std::string> names;
  scene.ForEachObject([&names](SceneObject& o) { names.push_back(o.name()); });
  EXPECT_EQ(names, std::vector<std::string>{"holder"});
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  SceneObject& o = scene.CreateObject("o");
  AddRecorder(o, "o");
  engine::Handle<SceneObject> handle(&o);
  scene.Awake();
  scene.Destroy(o, 0.5f);
  // 29 frames are 0.483 s, still short of 0.5. Two more reach 0.517, a frame beyond the limit,
  // which leaves room for rounding in the summed time.
  for (int i = 0; i < 29; ++i)
    Frame();
  EXPECT_TRUE(handle);
  for (int i = 0; i < 2; ++i)
    Frame();
  EXPECT_FALSE(handle);
}

// The frame's walks pass over a class that does not override a hook; one that overrides it in
// private, or inherits an override, still gets it, in the order the components joined.
class FrameInPrivate : public engine::Component {
  // Access is not checked in a virtual call, so the private override runs like a public one; the
  // hook detection must see it as well.
  void OnFrame() override { Calls().push_back("private.Frame"); }
};
class InheritsFrame : public FrameInPrivate {
 public:
  void OnAfterFrame() override { Calls().push_back("inherits.After"); }
};
class NoFrameHooks : public engine::Component {
 public:
  void OnStart() override { Calls().push_back("none.Start"); }
};
// The mask covers per-frame hooks only: overriding OnStart alone leaves it at 0, and Recorder's
// create, enable and destroy hooks add nothing to it.
static_assert(engine::HooksOf<NoFrameHooks>() == 0);
static_assert(engine::HooksOf<FrameInPrivate>() == engine::kFrameHook);
static_assert(engine::HooksOf<InheritsFrame>() == (engine::kFrameHook | engine::kAfterFrameHook));
static_assert(engine::HooksOf<Recorder>() ==
              (engine::kPhysicsStepHook | engine::kFrameHook | engine::kAfterFrameHook));

TEST_F(LifecycleTest, WalksKeepJoinOrderAcrossClassesWithDifferentHooks) {
  scene.CreateObject("a").AddComponent<FrameInPrivate>();
  scene.CreateObject("b").AddComponent<NoFrameHooks>();
  AddRecorder(scene.CreateObject("c"), "c");
  scene.CreateObject("d").AddComponent<InheritsFrame>();
  scene.Awake();
  Frame();
  std::vector<std::string> frame;
  for (const std::string& call : Calls()) {
    // Drops the create, start and enable calls, leaving the two walks. The first "private.Frame"
    // comes from a and the second from d, which inherits it.
    if (call.find("Frame") != std::string::npos || call.find("After") != std::string::npos)
      frame.push_back(call);
  }
  EXPECT_EQ(frame, (std::vector<std::string>{"private.Frame", "c.Frame", "private.Frame", "c.After",
                                             "inherits.After"}));
  EXPECT_EQ(CountOf("none.Start"), 1);
}

TEST_F(LifecycleTest, NeverAwakeSceneRunsNoHooksWhenFreed) {
  {
    // The inner block frees the scene before the list is checked; a scene that never woke owes its
    // components no OnDisable or OnDestroy.
    Scene unused;
    AddRecorder(unused.CreateObject("x"), "x");
  }
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
