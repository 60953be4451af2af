// Hint data and playback on a small scene: the main camera at (0, 0, -10), a
// terrain store with a CPU sand field full of sand (no GPU: the carve
// materials only record their last "_pointAB"), a physics world whose
// `simulate` flag the playback switches, and a stroke template of two lines
// and two markers. Touches are fed through the camera at world points, as a
// finger would.

#include <gtest/gtest.h>

#include "hints/hint_manager.h"
#include "hints/hint_player.h"
#include "level/level_manager.h"
#include "physics/physics_manager.h"
#include "platform/gpu/cpu_texture.h"
#include "platform/gpu/material.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/node.h"
#include "support/gl_fixture.h"
#include "terrain/sdf_read_write.h"

namespace sb::hints {
namespace {

struct StrokeSpec {
  int strokeIndex;
  float delay;
  std::vector<vec3> points;
  bool active = true;
};

class HintTest : public ::testing::Test {
 protected:
  HintTest() {
    platform::Scene& scene = engine->scene();
    platform::Node* camNode = scene.CreateRoot("Main Camera");
    camNode->localPosition = vec3(0.0f, 0.0f, -10.0f);
    cam = camNode->AddComponent<platform::Camera>();

    // The store, switched off so that its own steps never run; its carve
    // operations are called by the playback.
    platform::Node* storeNode = scene.CreateRoot("SDF_ReadWrite");
    storeNode->SetActive(false);
    store = storeNode->AddComponent<terrain::SDF_ReadWrite>();
    store->quadCenter = vec2(0.0f);
    store->quadScale = vec2(8.0f, 16.0f);
    store->range = 0.5f;
    store->digRadius = 0.6f;
    store->updateMats = {std::make_shared<platform::Material>(nullptr, "dot"),
                         std::make_shared<platform::Material>(nullptr, "segment")};
    sand = std::make_shared<platform::CpuTexture>(256, 512);
    std::fill(sand->texels().begin(), sand->texels().end(), platform::Pack({255, 128, 128, 255}));  // deep sand
    store->texCopySand = sand;
    store->dataSand = sand->texels().data();
    store->texSandSizeX = 256;
    store->texSandSizeY = 512;
    store->initialized = true;

    platform::Node* worldNode = scene.CreateRoot("PhysicsManager");
    worldNode->SetActive(false);
    world = worldNode->AddComponent<physics::PhysicsManager>();
    world->simulate = true;

    strokeTemplate = scene.CreateTemplate("Stroke");
    strokeTemplate->CreateChild("LR1")->AddComponent<platform::LineRenderer>();
    strokeTemplate->CreateChild("LR2")->AddComponent<platform::LineRenderer>();
    strokeTemplate->CreateChild("Dot");
    strokeTemplate->CreateChild("Arrow");

    manager = scene.CreateRoot("HintManager")->AddComponent<HintManager>();
    player = scene.CreateRoot("HintPlayer")->AddComponent<HintPlayer>();
    manager->hintPlayer = player;
    manager->strokeTemplate = strokeTemplate;
    player->hintManager = manager;
    player->sdfReadWrite = store;
    player->physicsManager = world;
  }
  ~HintTest() override { level::LevelManager::data.reset(); }

  /// Publishes a level of `type` whose "Hint" group holds `strokes` in this
  /// order, and resets the hint data.
  void Level(const std::vector<StrokeSpec>& strokes, GameType type = GameType::Reach) {
    auto root = std::make_shared<level::LevelNode>();
    level::LevelNode* hint = root->AddChild("Hint");
    for (const StrokeSpec& s : strokes) {
      level::LevelNode* n = hint->AddChild("stroke");
      n->activeSelf = s.active;
      n->line = s.points;
      n->stroke = level::StrokeData{s.strokeIndex, s.delay};
    }
    auto data = std::make_shared<level::LevelData>();
    data->gameType = type;
    data->initTemplate = root;
    level::LevelManager::data = data;
    manager->Reset();
  }

  /// One stroke of `points` shown at once (no delay), ready to be traced.
  void ShowStroke(const std::vector<vec3>& points) {
    Level({{0, 0.0f, points}});
    player->Play();
    ASSERT_TRUE(player->strokeActive);
  }

  vec2 Screen(vec2 world) const {
    const vec3 s = cam->WorldToScreenPoint(vec3(world, 0.0f));
    return vec2(s.x, s.y);
  }
  // The finger (one frame each).
  void Down(vec2 w) {
    engine->input().FingerDown(1, Screen(w));
    engine.Frames(1);
  }
  void Move(vec2 w) {
    engine->input().FingerMove(1, Screen(w));
    engine.Frames(1);
  }
  void Hold() { engine.Frames(1); }
  void Up() {
    engine->input().FingerUp(1, vec2(0.0f));
    engine.Frames(2);
  }

  /// The last GPU carve: (start, end), or nullopt when none was made.
  std::optional<vec4> LastCarve(int mat) const {
    return store->updateMats[static_cast<size_t>(mat)]->GetVector("_pointAB");
  }
  /// Sand distance encoding (red channel) of the texel under a world point.
  int SandAt(vec2 w) const {
    const int i = static_cast<int>((w.x + 4.0f) / 8.0f * 256.0f);
    const int j = static_cast<int>((w.y + 8.0f) / 16.0f * 512.0f);
    return static_cast<int>(sand->texels()[static_cast<size_t>(i + j * 256)] & 0xFFu);
  }
  platform::Node* shown(int k) const { return manager->strokesGO[static_cast<size_t>(k)]; }
  platform::LineRenderer* line(int k, const char* name) const {
    return shown(k)->FindChild(name)->GetComponent<platform::LineRenderer>();
  }

  test::TestEngine engine;
  platform::Camera* cam = nullptr;
  terrain::SDF_ReadWrite* store = nullptr;
  std::shared_ptr<platform::CpuTexture> sand;
  physics::PhysicsManager* world = nullptr;
  platform::Node* strokeTemplate = nullptr;
  HintManager* manager = nullptr;
  HintPlayer* player = nullptr;
};

// ---------------------------------------------------------------------------
// Hint data

TEST_F(HintTest, StrokesAreStoredByTheirIndexAndInactiveOnesTakeNoSlot) {
  Level({{2, 0.3f, {{2, 0, 0}, {2, 1, 0}}},
         {0, 0.1f, {{0, 0, 2}, {0, 1, 2}, {0, 2, 2}}},  // recorded at z = 2
         {0, 9.0f, {{5, 5, 0}, {6, 6, 0}}, /*active=*/false},
         {1, 0.2f, {{1, 0, 0}, {1, 1, 0}}}});
  ASSERT_EQ(manager->strokesGO.size(), 3u);
  EXPECT_EQ(manager->waitTimes, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(shown(k)->activeSelf()) << "built hidden";
    EXPECT_EQ(line(k, "LR2")->GetPosition(0).x, static_cast<float>(k)) << "stroke k sits in slot k";
    EXPECT_EQ(shown(k)->parent(), manager->strokesParentTrans);
  }
  const std::vector<vec3> recorded = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  EXPECT_EQ(line(0, "LR2")->positions(), recorded) << "drawn at z = 0";
  EXPECT_EQ(line(0, "LR1")->positions(), std::vector<vec3>(recorded.rbegin(), recorded.rend()));
  EXPECT_EQ(shown(0)->FindChild("Dot")->WorldPosition(), vec3(0, 0, 0));
  EXPECT_EQ(manager->strokesParentTrans->name, "Strokes");
}

TEST_F(HintTest, TheArrowStandsAtTheEndTurnedAlongTheLastSegment) {
  struct Case {
    std::vector<vec3> points;
    vec3 position;
    vec3 up;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1, 1, 0}, {0, 1, 0}},
      {{{0, 0, 0}, {2, 0, 0}}, {2, 0, 0}, {1, 0, 0}},
      {{{0, 0, 0}, {0, -3, 0}}, {0, -3, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    Level({{0, 0.0f, c.points}});
    platform::Node* arrow = shown(0)->FindChild("Arrow");
    const vec3 up = arrow->WorldRotation() * vec3(0, 1, 0);
    EXPECT_EQ(arrow->WorldPosition(), c.position);
    EXPECT_NEAR(up.x, c.up.x, 1e-6f);
    EXPECT_NEAR(up.y, c.up.y, 1e-6f);
    EXPECT_NEAR(up.z, 0.0f, 1e-6f);
  }
}

TEST_F(HintTest, AResetReplacesTheStrokesAndALevelWithoutHintKeepsNoneBehind) {
  Level({{0, 0.0f, {{0, 0, 0}, {0, 1, 0}}}});
  platform::Node* first = manager->strokesParentTrans;
  Level({{0, 0.0f, {{0, 0, 0}, {0, 1, 0}}}, {1, 0.0f, {{1, 0, 0}, {1, 1, 0}}}});
  EXPECT_TRUE(first->destroyed());
  EXPECT_EQ(manager->strokesGO.size(), 2u);

  for (GameType type : {GameType::Descent, GameType::Reach}) {
    // A Descent level has no hint; a Reach level built without "Hint" none
    // either. The previous level's objects are gone, and so are the arrays
    // that pointed at them: the playback has nothing to show.
    Level({{0, 0.0f, {{0, 0, 0}, {0, 1, 0}}}});
    auto data = std::make_shared<level::LevelData>(*level::LevelManager::data);
    if (type == GameType::Reach) data->initTemplate = std::make_shared<level::LevelNode>();
    data->gameType = type;
    level::LevelManager::data = data;
    manager->Reset();
    EXPECT_TRUE(manager->strokesGO.empty());
    EXPECT_TRUE(manager->waitTimes.empty());
    player->Play();
    engine.Frames(2);
    EXPECT_FALSE(player->strokeActive);
    EXPECT_TRUE(world->simulate);
  }
}

// ---------------------------------------------------------------------------
// Playback

TEST_F(HintTest, ATouchStartsTheTraceOnlyWithinTheStartRadius) {
  // The screen centre sees the world origin; the dot is put 0.59 or 0.6 to
  // its right, so that only the radius decides.
  const vec3 origin = cam->ScreenToWorldPoint(vec3(540.0f, 960.0f, 10.0f));
  ASSERT_EQ(vec2(origin.x, origin.y), vec2(0.0f));
  struct Case {
    float distance;
    bool starts;
  } cases[] = {{0.59f, true}, {0.6f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    store->updateMats[0]->SetVector("_pointAB", vec4(-9.0f));
    ShowStroke({{c.distance, 0, 0}, {c.distance, -2, 0}});
    engine->input().FingerDown(1, vec2(540.0f, 960.0f));
    engine.Frames(1);
    EXPECT_EQ(player->digActive, c.starts);
    const vec4 carved = *LastCarve(0);
    if (c.starts) {
      EXPECT_EQ(carved, vec4(c.distance, 0.0f, c.distance, 0.0f)) << "a disc at the dot";
      EXPECT_LT(SandAt({c.distance, 0.0f}), 128) << "carved on the CPU copy too";
    } else {
      EXPECT_EQ(carved, vec4(-9.0f)) << "nothing carved";
    }
    Up();
  }
}

TEST_F(HintTest, PassingTheMiddleOfASegmentReachesItsEndPoint) {
  ShowStroke({{0, 2, 0}, {0, 0, 0}, {0, -2, 0}});
  Down({0.0f, 2.0f});
  Move({0.0f, 1.05f});
  Hold();  // held still just before the middle (0, 1)
  EXPECT_EQ(line(0, "LR2")->positionCount(), 3) << "not reached yet";
  EXPECT_FALSE(LastCarve(1).has_value());

  Move({0.0f, 0.95f});
  EXPECT_EQ(*LastCarve(1), vec4(0.0f, 2.0f, 0.0f, 0.0f)) << "carved from point 0 to point 1";
  EXPECT_LT(SandAt({0.0f, 1.0f}), 128);
  EXPECT_EQ(shown(0)->FindChild("Dot")->WorldPosition(), vec3(0.0f, 0.0f, 0.0f)) << "the dot moves to point 1";
  EXPECT_EQ(line(0, "LR2")->positions(), (std::vector<vec3>{{0, 0, 0}, {0, -2, 0}}));
  EXPECT_EQ(line(0, "LR1")->positions(), (std::vector<vec3>{{0, -2, 0}, {0, 0, 0}}));
  EXPECT_TRUE(player->strokeActive);
  EXPECT_FALSE(world->simulate) << "the world waits while the stroke is shown";
}

TEST_F(HintTest, AFastSwipeOverThreeSegmentsCarvesOnceAndFinishesTheStroke) {
  // A zigzag that the straight swipe crosses: a carve per segment would
  // open the sand at the corner (-1, 1.5), one straight carve does not.
  ShowStroke({{-3, 0, 0}, {-1, 1.5f, 0}, {1, -1, 0}, {3, 0.5f, 0}});
  Down({-3.0f, 0.0f});
  Move({3.2f, 0.5f});
  EXPECT_EQ(*LastCarve(1), vec4(-3.0f, 0.0f, 3.0f, 0.5f)) << "one carve from the first to the last point";
  EXPECT_EQ(SandAt({-1.0f, 1.5f}), 255) << "no carve at the corner";
  EXPECT_LT(SandAt({0.0f, 0.25f}), 128);
  EXPECT_FALSE(player->strokeActive);
  EXPECT_FALSE(shown(0)->activeSelf()) << "hidden";
  EXPECT_TRUE(world->simulate) << "the world runs again";
}

TEST_F(HintTest, AWanderingFingerStopsAdvancingUntilItComesBack) {
  ShowStroke({{0, 2, 0}, {0, 0, 0}, {0, -2, 0}, {0, -4, 0}});
  Down({0.0f, 2.0f});
  Move({0.0f, 0.5f});
  ASSERT_EQ(line(0, "LR2")->positionCount(), 3);
  Move({1.5f, 0.5f});  // away beside the stroke
  Move({1.5f, -3.0f});
  EXPECT_EQ(line(0, "LR2")->positionCount(), 3);
  EXPECT_TRUE(player->digActive);
  Move({0.2f, -1.2f});  // back, past the middle of the next segment
  EXPECT_EQ(line(0, "LR2")->positionCount(), 2);
  EXPECT_EQ(*LastCarve(1), vec4(0.0f, 0.0f, 0.0f, -2.0f));
}

TEST_F(HintTest, LiftingTheFingerLeavesTheStrokeShownAtTheReachedPoint) {
  ShowStroke({{0, 2, 0}, {0, 0, 0}, {0, -2, 0}});
  Down({0.0f, 2.0f});
  Move({0.0f, 0.5f});
  Up();
  EXPECT_FALSE(player->digActive);
  EXPECT_TRUE(player->strokeActive);
  Down({0.0f, 2.0f});  // the old start is no longer the dot
  EXPECT_FALSE(player->digActive);
  Up();
  Down({0.3f, 0.1f});
  EXPECT_TRUE(player->digActive);
  Move({0.0f, -2.5f});
  EXPECT_FALSE(player->strokeActive) << "finished from where it was left";
}

TEST_F(HintTest, AStrokeOfOnePointCanNeverBeFinished) {
  Level({{0, 0.0f, {{0, 0, 0}}}});
  player->Play();
  Down({0.0f, 0.0f});
  EXPECT_TRUE(player->digActive);
  for (vec2 p : {vec2(0, -1), vec2(0, -3), vec2(2, 0)}) Move(p);
  EXPECT_TRUE(player->strokeActive);
}

TEST_F(HintTest, StrokesAreShownAfterTheirDelaysOneAfterAnother) {
  Level({{0, 1.5f, {{0, 2, 0}, {0, 0, 0}}}, {1, 0.0f, {{1, 2, 0}, {1, 0, 0}}}});
  player->Play();
  engine.Frames(90);  // frames at 0 .. 89/60 s
  EXPECT_FALSE(player->strokeActive) << "1.5 s not yet over";
  EXPECT_TRUE(world->simulate);
  engine.Frames(1);
  EXPECT_TRUE(player->strokeActive);
  EXPECT_TRUE(shown(0)->activeSelf());
  EXPECT_FALSE(world->simulate);

  Down({0.0f, 2.0f});
  Move({0.0f, -0.2f});  // finishes stroke 0 ...
  EXPECT_FALSE(shown(0)->activeSelf());
  EXPECT_EQ(player->index, 1);
  EXPECT_TRUE(player->strokeActive) << "... and stroke 1 is shown in the same frame";
  EXPECT_TRUE(shown(1)->activeSelf());
  EXPECT_FALSE(world->simulate);
  Move({1.0f, 2.0f});  // the finger still down goes on tracing stroke 1
  Move({1.0f, -0.2f});
  EXPECT_FALSE(player->strokeActive);
  EXPECT_TRUE(world->simulate);
}

TEST_F(HintTest, StoppingTheHintCancelsAPendingStroke) {
  Level({{0, 0.5f, {{0, 2, 0}, {0, 0, 0}}}});
  manager->StartHint();
  engine.Frames(10);
  manager->StopHint();
  engine.Frames(60);
  EXPECT_FALSE(player->strokeActive);
  EXPECT_FALSE(shown(0)->activeSelf());
  EXPECT_TRUE(world->simulate);
}

}  // namespace
}  // namespace sb::hints
