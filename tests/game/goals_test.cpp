// The three goals on their own: blobs whose colour, pairing state and centre
// the test sets by hand (no world steps them), a goal switched on and off as
// GameManager does, a stand-in that records the victories with their game
// time, and the real iris and counter components.

#include <gtest/gtest.h>

#include "game/blob_counter.h"
#include "game/game_descent.h"
#include "game/game_fit.h"
#include "game/game_fixture.h"
#include "game/game_manager.h"
#include "game/game_reach.h"
#include "game/play_data.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/body_views.h"
#include "physics/physics_manager.h"
#include "platform/gpu/material.h"
#include "platform/render/line_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/node.h"
#include "presentation/diaphragm.h"
#include "support/gl_fixture.h"
#include "terrain/sdf_read_write.h"

namespace sb::game {
namespace {

using physics::Blob;

// Overriding Victory cuts the goals off from the rest of the game flow: a win leaves only a time
// stamp, so the length of the list tells how often a goal reported.
class RecordingGameManager : public platform::ComponentOf<RecordingGameManager, GameManager> {
 public:
  std::vector<double> victories;  // game time of each
  void Victory() override { victories.push_back(engine().time().time); }
};

// Stands in for the drawn blob, with empty bodies where nothing is checked; only the calls that
// make the eyes happy are counted.
class RecordingBlobView : public platform::ComponentOf<RecordingBlobView, physics::BlobView> {
 public:
  int eyesHappy = 0;
  void Init() override {}
  void Render() override {}
  void EyesHappy() override { ++eyesHappy; }
  void UnFreeze() override {}
};

struct BlobSpec {
  ElementColor color;
  int state;
  vec2 center;
};

// Shared set-up of the three goals. The level record and the blob list are static, so the
// constructor and SetBlobs fill them and the destructor clears them; otherwise the next test would
// find blobs of an engine that is gone. A test sets up record, zones and blobs first and then
// switches goalNode on, because the goals read these when they are enabled.
class GoalTest : public ::testing::Test {
 protected:
  GoalTest() {
    platform::Scene& scene = engine->scene();
    // The store the bodies look for at creation.
    platform::Node* store = scene.CreateRoot("SDF_ReadWrite");
    store->SetActive(false);
    store->AddComponent<terrain::SDF_ReadWrite>();
    progress = scene.CreateRoot("PlayDataSP")->AddComponent<PlayDataSP>();
    manager = scene.CreateRoot("GameManager")->AddComponent<RecordingGameManager>();
    irisNode = scene.CreateRoot("Diaphragm");
    irisNode->SetActive(false);
    iris = irisNode->AddComponent<presentation::Diaphragm>();
    record = std::make_shared<level::LevelData>();
    root = std::make_shared<level::LevelNode>();
    record->initTemplate = root;
    level::LevelManager::data = record;
  }
  ~GoalTest() override {
    level::LevelManager::data.reset();
    physics::PhysicsManager::blobs = {};
  }

  /// Makes the world's blob list.
  void SetBlobs(const std::vector<BlobSpec>& specs) {
    std::vector<Blob*> list;
    for (const BlobSpec& s : specs) {
      platform::Node* n = engine->scene().CreateRoot("blob");
      // Views pile up over several calls and blobs of earlier calls stay in the scene, so views[k]
      // belongs to blob(k) only after a single call.
      views.push_back(n->AddComponent<RecordingBlobView>());
      Blob* b = n->AddComponent<Blob>();
      b->color = s.color;
      // The tables write 0 for a blob that is not paired and 1 for a paired one.
      b->state = static_cast<PairingState>(s.state);
      b->centerMass = s.center;
      list.push_back(b);
    }
    physics::PhysicsManager::blobs = list;
  }
  // Reads the current static list, so k counts in the order of the last SetBlobs call and must be
  // inside it.
  Blob& blob(int k) { return *physics::PhysicsManager::blobs[static_cast<size_t>(k)]; }

  /// A goal node, switched off as GameManager leaves it.
  template <class Goal>
  Goal* MakeGoal(const char* name) {
    goalNode = engine->scene().CreateRoot(name);
    // Switched off before the component is added, so that the caller can still set fields and
    // level data before the goal is first enabled.
    goalNode->SetActive(false);
    Goal* g = goalNode->AddComponent<Goal>();
    g->gameManager = manager;
    g->diaphragm = iris;
    return g;
  }

  test::TestEngine engine;
  PlayDataSP* progress = nullptr;
  RecordingGameManager* manager = nullptr;
  platform::Node* irisNode = nullptr;
  presentation::Diaphragm* iris = nullptr;
  std::shared_ptr<level::LevelData> record;
  std::shared_ptr<level::LevelNode> root;
  std::vector<RecordingBlobView*> views;
  platform::Node* goalNode = nullptr;
};

// ---------------------------------------------------------------------------
// Reach

TEST_F(GoalTest, ReachIsWonWhenEveryBlueAndPinkBlobIsPaired) {
  using C = ElementColor;
  // A win needs the absence of any unpaired blue or pink blob, not the presence of a pair: the
  // empty list and the grey and orange one win at once, while a single pink left at 0 beside a
  // finished pair blocks the win.
  struct Case {
    const char* what;
    std::vector<BlobSpec> blobs;
    bool won;
  } cases[] = {
      {"no blobs", {}, true},
      {"grey and orange only", {{C::Grey, 0, {}}, {C::Orange, 0, {}}}, true},
      {"a pair not yet touching", {{C::Blue, 0, {}}, {C::Pink, 0, {}}}, false},
      {"a paired pair", {{C::Blue, 1, {}}, {C::Pink, 1, {}}}, true},
      {"an untouched frozen blob holds nothing back",
       {{C::FrozenBlue, 0, {}}, {C::Blue, 1, {}}, {C::Pink, 1, {}}},
       true},
      {"one pink of two still alone", {{C::Blue, 1, {}}, {C::Pink, 1, {}}, {C::Pink, 0, {}}}, false},
      {"a blue alone behind grey ones", {{C::Grey, 0, {}}, {C::Blue, 0, {}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->victories.clear();
    // Set before the goal is enabled, since the goal takes the list at that moment.
    SetBlobs(c.blobs);
    Game_Reach* goal = MakeGoal<Game_Reach>("Game_Reach");
    goalNode->SetActive(true);
    engine.Frames(1);
    EXPECT_EQ(manager->victories.size(), c.won ? 1u : 0u);
    EXPECT_EQ(goal->running, !c.won);
    engine.Frames(2);
    EXPECT_EQ(manager->victories.size(), c.won ? 1u : 0u) << "a won goal reports once";
    // Each case makes a new goal, but all report to the same manager, so the old one must be off
    // before the next case counts victories.
    goalNode->SetActive(false);
  }
}

TEST_F(GoalTest, ReachGivesTheIrisThePinkCentresInListOrder) {
  SetBlobs({{ElementColor::Pink, 0, {1.0f, 2.0f}},
            {ElementColor::Blue, 0, {0.0f, 5.0f}},
            {ElementColor::Pink, 0, {1.5f, 2.0f}}});
  MakeGoal<Game_Reach>("Game_Reach");
  goalNode->SetActive(true);
  engine.Frames(3);
  EXPECT_TRUE(manager->victories.empty());
  for (int k = 0; k < 3; ++k) blob(k).state = PairingState::Paired;  // the contact pass paired them
  engine.Frames(1);
  ASSERT_EQ(manager->victories.size(), 1u);
  const terrain::ShapeList& holes = iris->LastHoles();
  // Three blobs, two holes: the blue one at (0, 5) is skipped, and the pink ones keep their order,
  // so blob 2 becomes circle 1.
  ASSERT_EQ(holes.nbCircle, 2);
  EXPECT_EQ(holes.circles[0], vec4(1.0f, 2.0f, 1.0f, 1.0f));
  EXPECT_EQ(holes.circles[1], vec4(1.5f, 2.0f, 1.0f, 1.0f));
}

TEST_F(GoalTest, ReachTakesTheBlobListWhenEnabled) {
  // A thawed blob that has become blue must pair as well; the goal reads the
  // live colours of the list it took.
  SetBlobs({{ElementColor::FrozenBlue, 0, {}}, {ElementColor::Blue, 1, {}}, {ElementColor::Pink, 1, {}}});
  MakeGoal<Game_Reach>("Game_Reach");
  // As FrozenBlue this unpaired blob would hold nothing back, and the paired blue and pink would
  // win on the first frame. Blue before the goal is enabled, it blocks the win until its own state
  // is Paired.
  blob(0).color = ElementColor::Blue;
  goalNode->SetActive(true);
  engine.Frames(2);
  EXPECT_TRUE(manager->victories.empty());
  blob(0).state = PairingState::Paired;
  engine.Frames(1);
  EXPECT_EQ(manager->victories.size(), 1u);
}

// ---------------------------------------------------------------------------
// Descent

class DescentTest : public GoalTest {
 protected:
  DescentTest() {
    record->gameType = GameType::Descent;
    record->nbBlobsNeeded = 3;
    record->cameraYMin = -40.0f;
    counterNode = engine->scene().CreateRoot("BlobCounter");
    counter = counterNode->AddComponent<BlobCounter>();
    // Added to cameraYMin, this puts the counter at -40 + 5 = -35 when the goal is enabled.
    counter->counterOffset = 5.0f;
    counter->currentNbTxt = counterNode->CreateChild("Current")->AddComponent<platform::TextRenderer>();
    counter->targetNbTxt = counterNode->CreateChild("Target")->AddComponent<platform::TextRenderer>();
    goal = MakeGoal<Game_Descent>("Game_Descent");
    goal->uiManager = &screens;
    goal->blobCounter = counter;
  }
  // The goal outlives `screens` (the engine goes last).
  ~DescentTest() override { goal->uiManager = nullptr; }
  /// Four blue and two pink blobs, none paired.
  void SetShaft() {
    using C = ElementColor;
    // Blue blobs are numbers 0, 2, 3 and 5, pink ones 1 and 4. With 3 needed, one blue blob is
    // left over to pair after the victory.
    SetBlobs({{C::Blue, 0, {}},
              {C::Pink, 0, {-1.0f, -45.0f}},
              {C::Blue, 0, {}},
              {C::Blue, 0, {}},
              {C::Pink, 0, {1.0f, -45.0f}},
              {C::Blue, 0, {}}});
  }
  // Reads the text on the counter rather than the goal's own number, so the tests also cover the
  // update of the display.
  std::string current() const { return counter->currentNbTxt->text; }

  testing::RecordingScreenFlow screens;
  platform::Node* counterNode = nullptr;
  BlobCounter* counter = nullptr;
  Game_Descent* goal = nullptr;
};

TEST_F(DescentTest, NeedsTheLevelsCountUpToStoredLevel22AndTenFromLevel23) {
  struct Case {
    int storedLevel;
    int needed;
  } cases[] = {{10, 3}, {22, 3}, {23, 10}, {25, 10}};
  SetShaft();
  for (const Case& c : cases) {
    // The stored level decides on the count when the goal is enabled, so no frame is run. The
    // record asks for 3 throughout: 22 still gets that 3, and 23 is the first level to get 10
    // instead.
    progress->level = c.storedLevel;
    goalNode->SetActive(true);
    EXPECT_EQ(goal->nbNeeded, c.needed) << "stored level " << c.storedLevel;
    EXPECT_EQ(counter->targetNbTxt->text, std::to_string(c.needed));
    goalNode->SetActive(false);
  }
}

TEST_F(DescentTest, CountsPairedBlueBlobsUpToTheVictoryHalfASecondLater) {
  progress->level = 10;
  SetShaft();
  goalNode->SetActive(true);
  EXPECT_EQ(screens.counterShown, 1);
  EXPECT_EQ(current(), "0");
  EXPECT_EQ(counterNode->WorldPosition(), vec3(0.0f, -35.0f, 0.0f)) << "counterOffset above cameraYMin";
  engine.Frames(1);
  EXPECT_EQ(current(), "0");

  blob(1).state = PairingState::Paired;  // a paired pink counts nowhere
  blob(0).state = PairingState::Paired;
  engine.Frames(1);
  // Two blobs were paired in this frame, but only blue blob 0 counts.
  EXPECT_EQ(current(), "1");
  blob(2).state = PairingState::Paired;
  engine.Frames(1);
  EXPECT_EQ(current(), "2");
  blob(3).state = PairingState::Paired;
  engine.Frames(1);
  EXPECT_EQ(current(), "3");
  const double wonAt = engine->time().time;
  EXPECT_FALSE(goal->running);
  EXPECT_TRUE(manager->victories.empty()) << "the victory waits 0.5 s";

  // At 1/60 s a frame this is about 0.67 s, enough for the 0.5 s delay to run out.
  engine.Frames(40);
  ASSERT_EQ(manager->victories.size(), 1u);
  // The delay can only end on a frame, so the victory may come up to one frame late; 1e-6 covers
  // rounding.
  EXPECT_NEAR(manager->victories[0] - wonAt, 0.5, 1.0 / 60.0 + 1e-6);

  // Counting goes on after the victory; the victory is not reported again.
  blob(5).state = PairingState::Paired;
  engine.Frames(40);
  EXPECT_EQ(current(), "4");
  EXPECT_EQ(manager->victories.size(), 1u);
}

TEST_F(DescentTest, TheShownCountNeverGoesDown) {
  progress->level = 10;
  SetShaft();
  goalNode->SetActive(true);
  blob(0).state = PairingState::Paired;
  blob(2).state = PairingState::Paired;
  engine.Frames(1);
  EXPECT_EQ(current(), "2");
  // One blue blob is still paired, but the goal keeps the highest count it has reached, 2. That is
  // below the 3 needed, so no victory takes part in this test.
  blob(0).state = PairingState::NotPaired;
  engine.Frames(1);
  EXPECT_EQ(current(), "2");
  EXPECT_EQ(goal->currentNbPaired, 2);
}

TEST_F(DescentTest, EveryPinkBlobTurnsHappyAtTheVictory) {
  progress->level = 10;
  record->nbBlobsNeeded = 1;
  SetShaft();
  goalNode->SetActive(true);
  engine.Frames(1);
  for (RecordingBlobView* v : views) EXPECT_EQ(v->eyesHappy, 0);
  blob(0).state = PairingState::Paired;
  // A single frame is enough: the eyes and the iris's holes change in the frame that reaches the
  // count, not with the victory 0.5 s later.
  engine.Frames(1);
  const std::vector<int> expected = {0, 1, 0, 0, 1, 0};  // the two pink blobs
  for (size_t k = 0; k < views.size(); ++k) EXPECT_EQ(views[k]->eyesHappy, expected[k]) << "blob " << k;
  const terrain::ShapeList& holes = iris->LastHoles();
  ASSERT_EQ(holes.nbCircle, 2);
  // The first circle is blob 1, the first pink one in the list. Its last two numbers are 2.5,
  // where Reach gives 1.
  EXPECT_EQ(holes.circles[0], vec4(-1.0f, -45.0f, 2.5f, 2.5f));
}

TEST_F(DescentTest, NothingNeededIsWonOnTheFirstFrame) {
  progress->level = 10;
  record->nbBlobsNeeded = 0;
  SetShaft();
  goalNode->SetActive(true);
  // No blob is paired, yet a count of 0 already meets a need of 0. Only the end of the checking is
  // tested here, since the victory itself still has its delay to wait.
  engine.Frames(1);
  EXPECT_FALSE(goal->running);
}

TEST_F(DescentTest, SwitchingTheGoalOffDuringTheDelayDropsTheVictory) {
  progress->level = 10;
  record->nbBlobsNeeded = 1;
  SetShaft();
  goalNode->SetActive(true);
  blob(0).state = PairingState::Paired;
  engine.Frames(10);  // the 0.5 s delay is running
  goalNode->SetActive(false);
  // The recorder adds one for each show and takes one off for each hide, so 0 means that the two
  // calls balance.
  EXPECT_EQ(screens.counterShown, 0) << "the counter is hidden with the goal";
  // A full second, well past the moment when the delay would have ended had it gone on.
  engine.Frames(60);
  EXPECT_TRUE(manager->victories.empty());
}

// ---------------------------------------------------------------------------
// Fit

class FitTest : public GoalTest {
 protected:
  FitTest() {
    record->gameType = GameType::Fit;
    outline = engine->scene().CreateTemplate("Zone Outline");
    // The template sets loop on its own line; the outline test checks that the copies keep it and
    // that the Glow child gets the same points.
    outline->AddComponent<platform::LineRenderer>()->loop = true;
    outline->CreateChild("Glow")->AddComponent<platform::LineRenderer>();
    // The tests only compare which material object a line holds, so these two are never drawn
    // with.
    blueMat = std::make_shared<platform::Material>(nullptr, "blue");
    otherMat = std::make_shared<platform::Material>(nullptr, "other");
    goal = MakeGoal<Game_Fit>("Game_Fit");
    goal->lineRend = outline;
    // The first material is for blue zones; the second serves the other colours, pink and orange
    // alike.
    goal->lRMats = {blueMat, otherMat};
  }
  /// A square zone of side 2 centred at `c`, as a Polygon (local outline
  /// moved by the node) or a Composite (stored coordinates) element.
  level::LevelNode* AddZone(ElementColor color, vec2 c, bool composite = false) {
    level::LevelNode* zones = const_cast<level::LevelNode*>(root->FindChild("Zones"));
    // The first zone creates the Zones node and later ones join it. A test that adds no zone
    // leaves the level without that node, which the goal must cope with too.
    if (zones == nullptr) zones = root->AddChild("Zones");
    level::LevelNode* e = zones->AddChild("zone");
    e->buildingBlock = level::BuildingBlock{
        level::BuildingBlock::Category::Zone,
        composite ? level::BuildingBlock::Geometry::Composite : level::BuildingBlock::Geometry::Polygon,
        level::BuildingBlock::Operation::Plus, color};
    const std::vector<vec2> square = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    if (composite) {
      std::vector<vec2> stored;
      // For c = (2, 0) the corner (-1, -1) is stored as (1, -1), already in its final place. The
      // node position set below would shift it to (6, 4) if it were applied by mistake.
      for (vec2 p : square) stored.push_back(p + c);
      e->composite = std::vector<std::vector<vec2>>{stored};
      e->localPosition = vec3(5.0f, 5.0f, 0.0f);  // not applied to a composite
    } else {
      e->polygon = square;
      e->localPosition = vec3(c, 0.0f);
    }
    // Returned so that a test can change the element before the goal reads it, for example switch
    // it off.
    return e;
  }
  // Null while the goal has no outlines, as after it is switched off.
  platform::Node* zonesNode() const { return goalNode->FindChild("Zones"); }

  platform::Node* outline = nullptr;
  std::shared_ptr<platform::Material> blueMat, otherMat;
  Game_Fit* goal = nullptr;
};

TEST_F(FitTest, OnlyGreyBlobsAreWonAQuarterSecondAfterEnabling) {
  SetBlobs({{ElementColor::Grey, 0, {0.0f, 0.0f}}});
  goalNode->SetActive(true);
  const double enabledAt = engine->time().time;
  // 14 frames are about 0.23 s, just short of the 0.25 s; the two after them make about 0.27 s,
  // just past it.
  engine.Frames(14);
  EXPECT_TRUE(manager->victories.empty());
  engine.Frames(2);
  ASSERT_EQ(manager->victories.size(), 1u);
  EXPECT_NEAR(manager->victories[0] - enabledAt, 0.25, 1.0 / 60.0 + 1e-6);
}

TEST_F(FitTest, NoBlobsAndNoZonesIsWonButABlueBlobWithoutAZoneIsNot) {
  goalNode->SetActive(true);
  engine.Frames(20);
  EXPECT_EQ(manager->victories.size(), 1u);
  goalNode->SetActive(false);
  // The same goal is switched on again below, so its first victory must be forgotten before the
  // second half counts.
  manager->victories.clear();
  SetBlobs({{ElementColor::Blue, 0, {0.0f, 0.0f}}});
  goalNode->SetActive(true);
  engine.Frames(60);
  EXPECT_TRUE(manager->victories.empty());
}

TEST_F(FitTest, ABlobIsPlacedOnlyByAZoneOfItsColour) {
  using C = ElementColor;
  // These four zones stay for all the cases. The composite one covers x from 1 to 3 and y from -1
  // to 1; with its node position of (5, 5) added, its centre would be at (7, 5), where one case
  // expects a pink blob not to be placed.
  AddZone(C::Blue, {-2.0f, 0.0f});
  AddZone(C::Pink, {2.0f, 0.0f}, /*composite=*/true);
  AddZone(C::Blue, {2.5f, 4.0f});  // overlaps the pink one below
  // The blue zone above spans y from 3 to 5 and this one 3.5 to 5.5, so the blob at (2.5, 4.8)
  // lies in both. It must count as placed, whichever of the two zones is looked at first.
  AddZone(C::Pink, {2.5f, 4.5f});
  struct Case {
    const char* what;
    std::vector<BlobSpec> blobs;
    bool placed;
  } cases[] = {
      {"blue in blue, pink in pink (composite at its stored place)",
       {{C::Blue, 0, {-2.0f, 0.5f}}, {C::Pink, 0, {2.0f, -0.5f}}},
       true},
      {"pink in the blue zone", {{C::Pink, 0, {-2.0f, 0.0f}}}, false},
      {"pink where a blue zone overlaps a pink one", {{C::Pink, 0, {2.5f, 4.8f}}}, true},
      {"pink at the composite element's node position", {{C::Pink, 0, {7.0f, 5.0f}}}, false},
      {"grey outside every zone is ignored", {{C::Blue, 0, {-2.0f, 0.0f}}, {C::Grey, 0, {0.0f, -6.0f}}}, true},
      {"one blob of two outside", {{C::Blue, 0, {-2.0f, 0.0f}}, {C::Blue, 0, {0.0f, -6.0f}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetBlobs(c.blobs);
    goalNode->SetActive(true);
    // Asked directly after enabling, which has read zones and blobs, so neither a frame nor the
    // 0.25 s confirmation comes into it.
    EXPECT_EQ(goal->CheckBlobsInZone(), c.placed);
    goalNode->SetActive(false);
  }
}

TEST_F(FitTest, ZonesAreOutlinedOncePerZoneWithTheMaterialOfTheirColour) {
  AddZone(ElementColor::Blue, {-2.0f, 0.0f});
  AddZone(ElementColor::Pink, {2.0f, 1.0f}, /*composite=*/true);
  AddZone(ElementColor::Orange, {0.0f, -3.0f});
  level::LevelNode* off = AddZone(ElementColor::Blue, {0.0f, 5.0f});
  // Inactive elements are passed over: four zones are added, but three are outlined and kept in
  // the goal's lists.
  off->activeSelf = false;
  goalNode->SetActive(true);

  platform::Node* zones = zonesNode();
  ASSERT_NE(zones, nullptr);
  ASSERT_EQ(zones->ChildCount(), 3);
  const std::shared_ptr<platform::Material> expected[3] = {blueMat, otherMat, otherMat};
  const vec2 centres[3] = {{-2.0f, 0.0f}, {2.0f, 1.0f}, {0.0f, -3.0f}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* line = zones->Child(i)->GetComponent<platform::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->material, expected[i]);
    EXPECT_TRUE(line->loop);
    // The four corners alone, without the first repeated at the end, because loop closes the line.
    ASSERT_EQ(line->positionCount(), 4);
    // The same sum holds for both kinds of zone: the polygon's corners are moved by its node, the
    // composite's were stored with the centre already added.
    EXPECT_EQ(line->GetPosition(0), vec3(centres[i] + vec2(-1.0f, -1.0f), 0.0f));
    EXPECT_EQ(line->GetPosition(2), vec3(centres[i] + vec2(1.0f, 1.0f), 0.0f));
    auto* glow = zones->Child(i)->FindChild("Glow")->GetComponent<platform::LineRenderer>();
    EXPECT_EQ(glow->positions(), line->positions()) << "the template's child lines follow the outline";
  }
  EXPECT_EQ(goal->zones.size(), 3u);
  // The colours run parallel to the zones, in the order in which the level lists them.
  EXPECT_EQ(goal->zonesColor,
            (std::vector<ElementColor>{ElementColor::Blue, ElementColor::Pink, ElementColor::Orange}));

  goalNode->SetActive(false);
  EXPECT_EQ(zonesNode(), nullptr) << "switching the goal off removes the outlines";
  goalNode->SetActive(true);
  ASSERT_NE(zonesNode(), nullptr);
  EXPECT_EQ(zonesNode()->ChildCount(), 3) << "read and drawn afresh, not added to the old ones";
}

TEST_F(FitTest, ABlobPassingThroughItsZoneDoesNotWin) {
  AddZone(ElementColor::Blue, {0.0f, 0.0f});
  SetBlobs({{ElementColor::Blue, 0, {0.0f, 3.0f}}});
  goalNode->SetActive(true);
  engine.Frames(2);
  blob(0).centerMass = vec2(0.0f, 0.5f);  // enters
  engine.Frames(1);
  // running turns false as soon as all blobs are in place, before any victory; it comes back if
  // the confirmation fails.
  EXPECT_FALSE(goal->running) << "confirming";
  // With the frame before, the blob has been inside for about 0.1 s, so it leaves during the
  // confirmation.
  engine.Frames(5);
  blob(0).centerMass = vec2(0.0f, -3.0f);  // and leaves within 0.25 s
  // Half a second: the confirmation ends with the blob outside, and the goal goes back to
  // checking.
  engine.Frames(30);
  EXPECT_TRUE(manager->victories.empty());
  EXPECT_TRUE(goal->running) << "checking resumes";

  blob(0).centerMass = vec2(0.0f, 0.0f);  // comes to rest inside
  // About 0.33 s, which covers noticing the blob and a whole new confirmation of 0.25 s.
  engine.Frames(20);
  ASSERT_EQ(manager->victories.size(), 1u);
  EXPECT_EQ(iris->LastHoles().nbPoly, 1) << "the iris gets the zones";
}

TEST_F(FitTest, SwitchingTheGoalOffDuringTheConfirmationDropsTheVictory) {
  AddZone(ElementColor::Blue, {0.0f, 0.0f});
  SetBlobs({{ElementColor::Blue, 0, {0.0f, 0.0f}}});
  goalNode->SetActive(true);
  engine.Frames(5);
  // Shows that the confirmation has begun; without this the test would also pass for a goal that
  // never noticed the blob.
  EXPECT_FALSE(goal->running);
  goalNode->SetActive(false);
  engine.Frames(30);
  EXPECT_TRUE(manager->victories.empty());
}

}  // namespace
}  // namespace sb::game
