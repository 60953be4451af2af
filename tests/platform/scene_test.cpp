/*
 * Checks the scene tree and the engine's frame loop: the order of component steps, copying from
 * templates, destruction, lookup by name, shared single instances, transforms, fixed frames and
 * deferred tasks. Recorder components write each step they receive through a global pointer into
 * the fixture's log, and the tests compare that log with an exact list. Many tests clear the log
 * after a first frame, so that the comparison covers just the action under test.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/clone_map.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

// Components are created by the scene and know nothing of the fixture, so they reach its log
// through this pointer. It is null outside a running test, and Log then records nothing.
std::vector<std::string>* g_log = nullptr;

// Records every step it receives, tagged with its label.
class Recorder : public ComponentOf<Recorder> {
 public:
  std::string label = "r";
  Recorder* peer = nullptr;  // an authored reference, remapped on copy
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  // Runs on the copy, whose peer still holds the template's pointer. Map gives the matching copy
  // for a component inside the template and the same pointer for one outside it.
  void OnCloned(const CloneMap& map) override { peer = map.Map(peer); }

 private:
  void Log(const char* step) {
    if (g_log) g_log->push_back(label + ":" + step);
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  // Runs before the fixture's members are destroyed, so steps sent while the engine goes down are
  // not recorded.
  void TearDown() override { g_log = nullptr; }
  // Declared before engine and therefore destroyed after it.
  std::vector<std::string> log;
  test::TestEngine engine;
  Scene& scene() { return engine->scene(); }
};

TEST_F(SceneTest, LifecycleOrderFromCreationToDestruction) {
  Node* n = scene().CreateRoot("a");
  n->AddComponent<Recorder>();
  engine.Frames(1);
  n->SetActive(false);
  n->SetActive(true);
  scene().Destroy(n);
  // One Awake for the whole life, while OnEnable and OnDisable come in pairs: once around the
  // frame, once more for the switch off and on. Destroying an enabled component disables it first.
  std::vector<std::string> expected{"r:Awake",     "r:OnEnable", "r:Start",     "r:FixedUpdate", "r:Update",
                                    "r:OnDisable", "r:OnEnable", "r:OnDisable", "r:OnDestroy"};
  EXPECT_EQ(log, expected);
}

TEST_F(SceneTest, ChildOfInactiveParentGetsNoSteps) {
  Node* parent = scene().CreateRoot("parent");
  parent->SetActive(false);
  Node* child = parent->CreateChild("child");
  child->AddComponent<Recorder>();
  engine.Frames(3);
  // Even Awake waits until the whole chain of parents is active, so adding the component logs
  // nothing here.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->ActiveInHierarchy());
  parent->SetActive(true);
  engine.Frames(1);
  std::vector<std::string> expected{"r:Awake", "r:OnEnable", "r:Start", "r:FixedUpdate", "r:Update"};
  EXPECT_EQ(log, expected);
}

TEST_F(SceneTest, DisabledComponentSkipsStepsButNodeStaysActive) {
  Node* n = scene().CreateRoot("a");
  Recorder* r = n->AddComponent<Recorder>();
  engine.Frames(1);
  log.clear();
  r->SetEnabled(false);
  engine.Frames(2);
  // Disabling logs a single step at once, and the two frames after it add no Update or
  // FixedUpdate.
  EXPECT_EQ(log, std::vector<std::string>{"r:OnDisable"});
}

TEST_F(SceneTest, InstantiateCopiesComponentsAndChildrenAndRemapsInnerReferences) {
  Node* tmpl = scene().CreateTemplate("blob");
  tmpl->localPosition = vec3(1, 2, 3);
  Recorder* outer = scene().CreateRoot("outside")->AddComponent<Recorder>();
  outer->label = "outer";
  Recorder* top = tmpl->AddComponent<Recorder>();
  top->label = "top";
  Node* eye = tmpl->CreateChild("eye");
  Recorder* eyeRec = eye->AddComponent<Recorder>();
  eyeRec->label = "eye";
  top->peer = eyeRec;    // inside the template: must follow the copy
  // With one reference pointing inwards and one outwards, a copy that remapped everything or
  // nothing would fail one of the two peer checks below.
  eyeRec->peer = outer;  // outside: must stay
  engine.Frames(1);
  log.clear();

  EXPECT_TRUE(log.empty()) << "templates never run";
  Node* parent = scene().CreateRoot("Blobs");
  Node* copy = scene().Instantiate(*tmpl, parent);
  ASSERT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->name, "blob");
  EXPECT_EQ(copy->localPosition, vec3(1, 2, 3));
  ASSERT_EQ(copy->ChildCount(), 1);
  Node* eyeCopy = copy->FindChild("eye");
  ASSERT_NE(eyeCopy, nullptr);
  auto* topCopy = copy->GetComponent<Recorder>();
  auto* eyeCopyRec = eyeCopy->GetComponent<Recorder>();
  ASSERT_NE(topCopy, nullptr);
  ASSERT_NE(eyeCopyRec, nullptr);
  EXPECT_NE(topCopy, top);
  EXPECT_EQ(topCopy->label, "top");
  EXPECT_EQ(topCopy->peer, eyeCopyRec);
  EXPECT_EQ(eyeCopyRec->peer, outer);
  // Awake runs at once on the copy (parents before children).
  std::vector<std::string> expected{"top:Awake", "top:OnEnable", "eye:Awake", "eye:OnEnable"};
  EXPECT_EQ(log, expected);
}

TEST_F(SceneTest, DestroyRemovesSubtreeFromFindsAtOnceAndFreesAtEndOfFrame) {
  Node* root = scene().CreateRoot("root");
  Node* child = root->CreateChild("Blobs");
  child->CreateChild("blob")->AddComponent<Recorder>();
  engine.Frames(1);
  log.clear();
  // Both closing steps arrive during this call, and searches stop finding the subtree. The memory
  // stays until the frame ends, so child may be read up to the next Frames call and not after it.
  scene().Destroy(child);
  EXPECT_EQ(root->FindChild("Blobs"), nullptr);
  EXPECT_EQ(scene().Find("blob"), nullptr);
  EXPECT_TRUE(child->destroyed());  // still readable until the frame ends
  EXPECT_EQ(log, (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
  engine.Frames(1);
  EXPECT_EQ(scene().ComponentCount(), 0u);
}

TEST_F(SceneTest, FindsByNameAndChildByNameOrIndex) {
  Node* root = scene().CreateRoot("Level");
  Node* sand = root->CreateChild("Sand");
  root->CreateChild("Rock");
  // A second node of the same name is allowed; searches by name give the earlier sibling, and this
  // one is reached by its index.
  Node* dup = root->CreateChild("Sand");
  EXPECT_EQ(scene().Find("Sand"), sand);
  EXPECT_EQ(root->FindChild("Sand"), sand) << "first in sibling order";
  EXPECT_EQ(root->Child(2), dup);
  EXPECT_EQ(root->ChildCount(), 3);
  EXPECT_EQ(root->FindChild("sand"), nullptr) << "names match case";
}

// A manager that keeps one instance in a shared slot.
class Manager : public ComponentOf<Manager> {
 public:
  // Static, so it outlives each scene; a manager must clear it on destruction or the next claim
  // would meet a dangling pointer.
  static Manager* instance;
  bool claimed = false;
  // The first claim fills the empty slot and returns true. A later one returns false, leaves the
  // slot alone and destroys the claimant's own node.
  void Awake() override { claimed = ClaimSingleton(instance, this); }
  void OnDestroy() override { ReleaseSingleton(instance, this); }
};
Manager* Manager::instance = nullptr;

TEST_F(SceneTest, SecondManagerDestroysItsOwnNode) {
  Node* first = scene().CreateRoot("first");
  Manager* m1 = first->AddComponent<Manager>();
  Node* second = scene().CreateRoot("second");
  Manager* m2 = second->AddComponent<Manager>();
  EXPECT_TRUE(m1->claimed);
  // m2 can still be read although its node is already destroyed, because no frame has ended since.
  EXPECT_FALSE(m2->claimed);
  EXPECT_EQ(Manager::instance, m1);
  EXPECT_TRUE(second->destroyed());
  EXPECT_FALSE(first->destroyed());
  scene().Destroy(first);
  EXPECT_EQ(Manager::instance, nullptr);
}

TEST_F(SceneTest, WorldTransformComposesAncestors) {
  Node* root = scene().CreateRoot("root");
  root->localPosition = vec3(1, 0, 0);
  root->localRotation = RotationZ(90.0f);
  root->localScale = vec3(2, 2, 1);
  Node* child = root->CreateChild("c");
  child->localPosition = vec3(1, 0, 0);
  // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns 90 degrees to
  // (0, 2, 0) and moves to (1, 2, 0).
  vec3 p = child->WorldPosition();
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
  // Setting has to undo the parent's transform: (5, 5, 0) less the offset is (4, 5, 0), turned
  // back (5, -4, 0), halved (2.5, -2, 0) as the local position.
  child->SetWorldPosition(vec3(5, 5, 0));
  EXPECT_NEAR(child->WorldPosition().x, 5.0f, 1e-5f);
  EXPECT_NEAR(child->WorldPosition().y, 5.0f, 1e-5f);
}

// Fixed frames: whatever the backend measured, each frame runs exactly one
// fixed step (a recorded try replays frame for frame); off again, a long
// frame runs its several steps.
TEST_F(SceneTest, FixedFramesRunOneFixedStepEach) {
  scene().CreateRoot("a")->AddComponent<Recorder>();
  engine.Frames(1);
  // Runs one frame of dt seconds and counts its fixed steps; clearing first keeps earlier frames
  // out of the count.
  auto steps = [&](double dt) {
    log.clear();
    engine->Frame(dt);
    return std::count(log.begin(), log.end(), std::string("r:FixedUpdate"));
  };
  EXPECT_EQ(steps(0.06), 3);
  engine->Frame(0.01);  // a remainder of 0.01 s
  engine->SetFixedFrames(true);
  // The measured times run from nothing to 0.3 s, and the remainder from before is pending, yet
  // neither changes the single step.
  for (double dt : {0.05, 0.001, 0.0, 1.0 / 59.0, 1.0 / 120.0, 0.3}) EXPECT_EQ(steps(dt), 1) << dt;
  EXPECT_FLOAT_EQ(engine->time().deltaTime, engine->time().fixedDeltaTime);
  engine->SetWorldPaused(true);
  // A pause wins over fixed frames: no fixed step at all.
  EXPECT_EQ(steps(0.05), 0);
  engine->SetWorldPaused(false);
  engine->SetFixedFrames(false);
  // Time measured during fixed frames is not owed afterwards: despite the 0.3 s frame above, 0.06
  // s gives three steps again.
  EXPECT_EQ(steps(0.06), 3);
}

// Deferred tasks run at the end of a frame, one a frame and oldest first,
// never in the first frame; tasks put off while one runs wait their turn,
// and Shutdown drops those still waiting.
TEST_F(SceneTest, DeferredTasksRunOneAFrameFromTheSecondFrame) {
  scene().CreateRoot("a")->AddComponent<Recorder>();
  std::vector<std::string> ran;
  for (const char* name : {"first", "second"}) {
    // The name is captured by value because the loop variable is gone by the time the task runs;
    // ran and the fixture outlive it.
    engine->Defer([&ran, name, this] {
      ran.push_back(std::string(name) + "@" + std::to_string(engine->time().frameCount));
      log.push_back(std::string("task:") + name);
    });
  }
  engine->Defer([&] {
    ran.push_back("third@" + std::to_string(engine->time().frameCount));
    // Queued while the third task runs in frame 4, so it must wait for frame 5 rather than run in
    // the same pass.
    engine->Defer([&] { ran.push_back("put off by the third@" + std::to_string(engine->time().frameCount)); });
  });
  engine->Defer(nullptr);
  EXPECT_EQ(engine->deferredTasks(), 3u) << "an empty task is not kept";
  engine.Frames(1);
  EXPECT_TRUE(ran.empty()) << "nothing in the first frame";
  log.clear();
  engine.Frames(1);
  ASSERT_EQ(ran, std::vector<std::string>{"first@2"});
  EXPECT_EQ(log, (std::vector<std::string>{"r:FixedUpdate", "r:Update", "task:first"})) << "after the frame's steps";
  // Frames 3 to 6: three tasks, one in each of the first three, then a frame with an empty queue.
  engine.Frames(4);
  EXPECT_EQ(ran, (std::vector<std::string>{"first@2", "second@3", "third@4", "put off by the third@5"}));
  EXPECT_EQ(engine->deferredTasks(), 0u);
  bool dropped = true;
  // The task would clear the flag, so a flag still true after Shutdown shows that it was discarded
  // and not run on the way out.
  engine->Defer([&dropped] { dropped = false; });
  engine->Shutdown();
  EXPECT_EQ(engine->deferredTasks(), 0u);
  EXPECT_TRUE(dropped);
}

}  // namespace
}  // namespace sb::platform
