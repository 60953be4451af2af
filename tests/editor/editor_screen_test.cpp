// The level editor in the play scene, driven through the engine's input as
// a player's fingers drive it: the start screen's pencil, placing, dragging,
// turning with two fingers, the bin, undo and redo, a refused edit; then the
// try (the controller's own screens), its recorded proof and hint, Share
// only after a win, and the proof winning again in a fresh game.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/proof_replay.h"
#include "editor/editor_screen.h"
#include "editor/level_store.h"
#include "editor/share_code.h"
#include "game/game_fixture.h"
#include "game/master.h"
#include "game/save_file.h"
#include "game/screen_flow.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/io/files.h"
#include "platform/io/image_file.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_graphic.h"
#include "support/gl_fixture.h"

namespace sb::editor {
namespace {

namespace fs = std::filesystem;
using game::testing::PlaySceneFixture;

class EditorScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlaySceneFixture::Options o;
    o.gpu = true;
    o.recordScreens = false;
    o.level = 4;
    o.nbHint = 2;
    fx_ = std::make_unique<PlaySceneFixture>(o);
    fx_->Frames(3);
    editor_ = fx_->refs().editor;
    ASSERT_NE(editor_, nullptr);
    savePath_ = fx_->dataDir() / std::string(game::kSaveFileName);
  }
  void TearDown() override {
    fx_.reset();
    level::LevelManager::data.reset();
  }

  platform::Engine& engine() { return fx_->engine(); }
  std::string Screen() { return fx_->refs().uiManager->CurrentScreen(); }

  platform::Node* Find(std::initializer_list<const char*> path) {
    platform::Node* n = nullptr;
    for (const char* name : path) {
      if (n == nullptr) {
        n = engine().scene().Find(name);
      } else {
        n = n->FindChild(name);
      }
      if (n == nullptr) return nullptr;
    }
    return n;
  }
  vec2 CentreOf(const platform::Node& node) {
    auto frame = platform::ComputeFrame(node);
    EXPECT_TRUE(frame);
    const platform::Canvas* canvas = platform::FindCanvas(node);
    return canvas->CanvasToScreen(frame->CanvasBounds().Center());
  }
  /// A tap (down one frame, up the next) at a screen point.
  void TapAt(vec2 at) {
    engine().input().FingerDown(1, at);
    fx_->Frames(1);
    engine().input().FingerUp(1, at);
    fx_->Frames(1);
  }
  void Tap(std::initializer_list<const char*> path) {
    platform::Node* n = Find(path);
    ASSERT_NE(n, nullptr) << *(path.end() - 1);
    TapAt(CentreOf(*n));
  }
  void TapButton(const char* name) { Tap({"EditorCanvas", "EditorPanel", name}); }
  vec2 ScreenOf(vec2 level) {
    const vec3 s = platform::Camera::Main()->WorldToScreenPoint(vec3(level, 0.0f));
    return vec2(s.x, s.y);
  }
  void TapLevel(vec2 level) { TapAt(ScreenOf(level)); }
  /// One finger from `from` to `to` (level units) at a player's pace.
  void Drag(vec2 from, vec2 to, int frames = 20) {
    const vec2 a = ScreenOf(from), b = ScreenOf(to);
    engine().input().FingerDown(3, a);
    fx_->Frames(1);
    for (int i = 1; i <= frames; ++i) {
      engine().input().FingerMove(3, glm::mix(a, b, static_cast<float>(i) / frames));
      fx_->Frames(1);
    }
    engine().input().FingerUp(3, b);
    fx_->Frames(2);
  }
  void OpenEditor() {
    ASSERT_EQ(Screen(), "start");
    Shot("start");
    Tap({"Canvas", "ScreenIn", "Editor"});
    ASSERT_TRUE(editor_->editing());
  }
  void SelectTool(const char* label) { TapButton(label); }
  const level::LevelNode* Element(const char* group, int index) {
    const level::LevelNode* g = editor_->document().level().initTemplate->FindChild(group);
    return g != nullptr && index < g->ChildCount() ? g->Child(index) : nullptr;
  }

  /// With SB_SHOT_DIR set, the frame as drawn now, to look at.
  void Shot(const char* name) {
    const char* dir = std::getenv("SB_SHOT_DIR");
    if (dir == nullptr || fx_->gl() == nullptr) return;
    std::string error;
    platform::WritePng(fs::path(dir) / (std::string("editor_") + name + ".png"), engine().screen().width,
                       engine().screen().height, fx_->gl()->ReadScreen(), &error);
  }

  std::unique_ptr<PlaySceneFixture> fx_;
  EditorScreen* editor_ = nullptr;
  fs::path savePath_;
};

TEST_F(EditorScreenTest, TouchesPlaceDragTurnDeleteUndoAndRefuse) {
  OpenEditor();
  EXPECT_EQ(Screen(), "none") << "the editor takes the canvas";
  EXPECT_EQ(editor_->ownLevel().name, "My level 1");
  EXPECT_TRUE(fs::exists(editor_->ownLevel().file)) << "a new level is kept at once";

  // Place a blob by a tap: the world shows it where the finger was.
  SelectTool("Blob");
  const std::string empty = editor_->document().text();
  TapLevel({1.0f, 2.0f});
  ASSERT_EQ(editor_->document().Count("Blobs"), 1) << editor_->message();
  ASSERT_EQ(physics::PhysicsManager::blobs.size(), 1u);
  EXPECT_NEAR(physics::PhysicsManager::blobs[0]->centerMass.x, 1.0f, 0.1f);
  EXPECT_NEAR(physics::PhysicsManager::blobs[0]->centerMass.y, 2.0f, 0.1f);
  fx_->Frames(30);
  EXPECT_NEAR(physics::PhysicsManager::blobs[0]->centerMass.y, 2.0f, 0.1f) << "the edited world stands still";

  // Drag it: one undo step for the whole drag, snapped to the grid.
  const std::string placed = editor_->document().text();
  Drag({1.0f, 2.0f}, {-0.5f, 3.0f});
  ASSERT_TRUE(editor_->document().PositionOf({"Blobs", 0}));
  EXPECT_EQ(*editor_->document().PositionOf({"Blobs", 0}), vec2(-0.5f, 3.0f));
  TapButton("Undo");
  EXPECT_EQ(editor_->document().text(), placed) << "the drag is one step";
  TapButton("Redo");
  EXPECT_EQ(*editor_->document().PositionOf({"Blobs", 0}), vec2(-0.5f, 3.0f));

  // A bar, turned a quarter and doubled by two fingers.
  SelectTool("Bar");
  TapLevel({0.0f, -2.0f});
  ASSERT_EQ(editor_->document().Count("Obstacles"), 1) << editor_->message();
  const vec2 a = ScreenOf({-0.5f, -2.0f}), b = ScreenOf({0.5f, -2.0f});
  engine().input().FingerDown(4, a);
  fx_->Frames(1);
  engine().input().FingerDown(5, b);
  fx_->Frames(1);
  const vec2 centre = 0.5f * (a + b);
  for (int i = 1; i <= 15; ++i) {
    const float t = static_cast<float>(i) / 15.0f;
    const float angle = t * 3.14159265f / 2.0f;
    const float r = glm::mix(0.5f, 1.0f, t) * (b.x - a.x);
    engine().input().FingerMove(4, centre - r * vec2(std::cos(angle), std::sin(angle)));
    engine().input().FingerMove(5, centre + r * vec2(std::cos(angle), std::sin(angle)));
    fx_->Frames(1);
  }
  engine().input().FingerUp(4, centre);
  engine().input().FingerUp(5, centre);
  fx_->Frames(2);
  const level::LevelNode* bar = Element("Obstacles", 0);
  ASSERT_NE(bar, nullptr);
  EXPECT_NEAR(std::fmod(bar->LevelAngleDegrees() + 360.0f, 180.0f), 90.0f, 0.5f);
  EXPECT_NEAR(bar->localScale.x, 3.0f, 0.3f) << "1.5 wide, doubled";
  const std::string turned = editor_->document().text();
  Shot("edited");
  TapButton("Undo");
  EXPECT_NEAR(Element("Obstacles", 0)->localScale.x, 1.5f, 1e-4f) << "the turn is one step";
  TapButton("Redo");
  EXPECT_EQ(editor_->document().text(), turned);

  // The bin deletes the selected element (the bar, touched again).
  TapLevel({0.0f, -2.0f});
  ASSERT_EQ(editor_->selected(), (ElementRef{"Obstacles", 0}));
  TapButton("Bin");
  EXPECT_EQ(editor_->document().Count("Obstacles"), 0);
  TapButton("Undo");
  EXPECT_EQ(editor_->document().text(), turned);

  // A sand box: a finger on the ground places, a finger held on an older
  // shape selects it for the bin.
  const int nbSand = editor_->document().Count("Sand");
  Tap({"EditorCanvas", "EditorPanel", "Box"});  // the sand's box
  TapLevel({1.5f, -3.5f});
  ASSERT_EQ(editor_->document().Count("Sand"), nbSand + 1) << editor_->message();
  const ElementRef box{"Sand", nbSand};
  SelectTool("Blob");
  TapLevel({-1.5f, -4.0f});
  ASSERT_NE(editor_->selected(), box);
  engine().input().FingerDown(7, ScreenOf({1.5f, -3.5f}));
  fx_->Frames(40);
  engine().input().FingerUp(7, ScreenOf({1.5f, -3.5f}));
  fx_->Frames(2);
  EXPECT_EQ(editor_->selected(), box);
  EXPECT_EQ(editor_->document().Count("Blobs"), 2) << "a held finger places nothing";
  TapButton("Bin");
  EXPECT_EQ(editor_->document().Count("Sand"), nbSand + 1) << "the blob's pocket is still there";
  EXPECT_FALSE(editor_->document().ElementAt({1.5f, -3.5f}) == box);
  TapButton("Undo");
  TapButton("Undo");
  TapButton("Undo");

  // Refused edits: off the level, and a polygon that crosses itself.
  const std::string before = editor_->document().text();
  SelectTool("Blob");
  TapButton("Snap");  // off: the tap's own point, beyond the side wall
  TapAt(vec2(4.0f, 0.5f * static_cast<float>(engine().screen().height)));
  TapButton("Snap");
  EXPECT_EQ(editor_->document().text(), before);
  EXPECT_FALSE(editor_->message().empty());
  EXPECT_EQ(Find({"EditorCanvas", "EditorPanel", "Message", "Text"})->GetComponent<platform::UiText>()->text,
            editor_->message())
      << "the refusal is on screen";
  Tap({"EditorCanvas", "EditorPanel", "Points"});  // the sand's points tool
  for (vec2 p : {vec2(-1.0f, 0.0f), vec2(1.0f, 1.0f), vec2(1.0f, 0.0f), vec2(-1.0f, 1.0f)}) TapLevel(p);
  Shot("corners");
  TapButton("Done");
  EXPECT_EQ(editor_->document().text(), before);
  Shot("refused");
  EXPECT_NE(editor_->message().find("cross"), std::string::npos) << editor_->message();

  // The edit is kept: a restart's list reads it back.
  fx_->Frames(2);
  std::vector<std::string> problems;
  const auto mine = ListOwnLevels(fx_->dataDir(), &problems);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].levelText, before);
  EXPECT_NE(before, empty);

  // Back returns to the start screen of the stored level.
  engine().input().PressBack();
  fx_->Frames(2);
  EXPECT_FALSE(editor_->editing());
  EXPECT_EQ(Screen(), "start");
  EXPECT_EQ(fx_->refs().levelManager->customLevel, nullptr);
}

TEST_F(EditorScreenTest, GoalsZonesAndTheDescentShaft) {
  OpenEditor();
  TapButton("Fit");
  EXPECT_EQ(editor_->document().gameType(), GameType::Fit);
  SelectTool("Zone");
  TapLevel({1.0f, -3.0f});
  EXPECT_EQ(editor_->document().Count("Zones"), 1) << editor_->message();

  TapButton("Descent");
  ASSERT_EQ(editor_->document().gameType(), GameType::Descent) << editor_->message();
  platform::Node* row = Find({"EditorCanvas", "EditorPanel", "Shaft"});
  ASSERT_TRUE(platform::IsShownOnCanvas(*row)) << "the shaft's values show in Descent only";
  const int pairs = editor_->document().nbBlobsNeeded();
  const float depth = editor_->document().cameraYMin();
  Tap({"EditorCanvas", "EditorPanel", "Shaft", "Plus"});  // the first Plus: pairs
  EXPECT_EQ(editor_->document().nbBlobsNeeded(), pairs + 1);
  // The depth's buttons are the second Minus and Plus.
  int plus = 0;
  for (const auto& child : row->children()) {
    if (child->name == "Plus" && plus++ == 1) TapAt(CentreOf(*child));
  }
  EXPECT_FLOAT_EQ(editor_->document().cameraYMin(), depth - 4.0f);

  // A finger moved on empty ground scrolls down the shaft; a blob placed
  // there lands deep.
  const float cameraY = platform::Camera::Main()->node().localPosition.y;
  SelectTool("Blob");
  const vec2 from(0.5f * static_cast<float>(engine().screen().width), 700.0f);
  engine().input().FingerDown(6, from);
  fx_->Frames(1);
  for (int i = 1; i <= 20; ++i) {
    engine().input().FingerMove(6, from + vec2(0.0f, 40.0f * static_cast<float>(i)));
    fx_->Frames(1);
  }
  engine().input().FingerUp(6, from + vec2(0.0f, 800.0f));
  fx_->Frames(2);
  EXPECT_LT(platform::Camera::Main()->node().localPosition.y, cameraY - 5.0f);
  EXPECT_EQ(editor_->document().Count("Blobs"), 0) << "a scroll places nothing";
  TapAt(vec2(540.0f, 960.0f));
  ASSERT_EQ(editor_->document().Count("Blobs"), 1)
      << editor_->message() << " camera " << platform::Camera::Main()->node().localPosition.y;
  EXPECT_LT(editor_->document().PositionOf({"Blobs", 0})->y, -5.0f);
}

TEST_F(EditorScreenTest, MyLevelsListMakesOpensAndDeletes) {
  OpenEditor();
  SelectTool("Blob");
  TapLevel({0.0f, 2.0f});
  const std::string first = editor_->document().text();
  TapButton("MyLevels");
  ASSERT_TRUE(editor_->listShown());
  Tap({"EditorCanvas", "EditorList", "New"});
  EXPECT_EQ(editor_->ownLevel().name, "My level 2");
  EXPECT_EQ(editor_->document().Count("Blobs"), 0);
  TapButton("MyLevels");
  ASSERT_EQ(editor_->listed().size(), 2u);
  Shot("list");
  const int firstIndex = editor_->listed()[0].name == "My level 1" ? 0 : 1;
  platform::Node* list = Find({"EditorCanvas", "EditorList"});
  int row = 0;
  for (const auto& child : list->children()) {
    if (child->name != "Row") continue;
    if (row++ == firstIndex) TapAt(CentreOf(*child->FindChild("Open")));
  }
  EXPECT_EQ(editor_->document().text(), first);
  TapButton("MyLevels");
  row = 0;
  for (const auto& child : list->children()) {
    if (child->name != "Row") continue;
    if (row++ == 1 - firstIndex) TapAt(CentreOf(*child->FindChild("Delete")));
  }
  std::vector<std::string> problems;
  ASSERT_EQ(ListOwnLevels(fx_->dataDir(), &problems).size(), 1u);
  EXPECT_EQ(editor_->document().text(), first) << "deleting another level leaves the open one";

  // A level opened from a link goes to the editor once the game has shown
  // its first screen. (The back key closes the list first, then the editor.)
  engine().input().PressBack();
  fx_->Frames(2);
  EXPECT_FALSE(editor_->listShown());
  EXPECT_TRUE(editor_->editing());
  engine().input().PressBack();
  fx_->Frames(2);
  ASSERT_EQ(Screen(), "start");
  OwnLevel friends;
  friends.name = "From a friend";
  friends.levelText = EditDocument(GameType::Fit).text();
  std::string error;
  ASSERT_TRUE(SaveOwnLevel(fx_->dataDir(), friends, &error)) << error;
  fx_->scene().openOwnLevel(friends);
  fx_->Frames(2);
  EXPECT_TRUE(editor_->editing());
  EXPECT_EQ(Screen(), "none");
  EXPECT_EQ(editor_->ownLevel().name, "From a friend");
  EXPECT_EQ(editor_->document().gameType(), GameType::Fit);
}

// More levels than the list has rows: the list pages through them, and a
// row of the second page opens and deletes that page's level.
TEST_F(EditorScreenTest, MyLevelsListPagesThroughMoreLevelsThanRows) {
  for (int i = 0; i < 10; ++i) {
    OwnLevel own;
    own.name = "Stored " + std::to_string(i);
    own.levelText = EditDocument(GameType::Reach).text();
    std::string error;
    ASSERT_TRUE(SaveOwnLevel(fx_->dataDir(), own, &error)) << error;
  }
  OpenEditor();
  TapButton("MyLevels");
  ASSERT_TRUE(editor_->listShown());
  const size_t total = editor_->listed().size();
  ASSERT_GT(total, 8u);
  platform::Node* more = Find({"EditorCanvas", "EditorList", "More"});
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(platform::IsShownOnCanvas(*more));
  Tap({"EditorCanvas", "EditorList", "More"});
  EXPECT_EQ(editor_->listPage(), 1);
  Shot("list_page_2");
  // The second page shows the levels after the first eight, in rows.
  platform::Node* list = Find({"EditorCanvas", "EditorList"});
  std::vector<platform::Node*> rows;
  for (const auto& child : list->children()) {
    if (child->name == "Row" && child->activeSelf()) rows.push_back(child.get());
  }
  ASSERT_EQ(rows.size(), total - 8);
  const OwnLevel ninth = editor_->listed()[8];
  TapAt(CentreOf(*rows[0]->FindChild("Open")));
  EXPECT_FALSE(editor_->listShown());
  EXPECT_EQ(editor_->ownLevel().name, ninth.name);
  // Opened again, the list starts at its first page; past the last page
  // it comes round to the first.
  TapButton("MyLevels");
  EXPECT_EQ(editor_->listPage(), 0);
  Tap({"EditorCanvas", "EditorList", "More"});
  Tap({"EditorCanvas", "EditorList", "More"});
  EXPECT_EQ(editor_->listPage(), 0);
  Tap({"EditorCanvas", "EditorList", "More"});
  const OwnLevel last = editor_->listed().back();
  TapAt(CentreOf(*rows[total - 9]->FindChild("Delete")));
  std::vector<std::string> problems;
  const auto left = ListOwnLevels(fx_->dataDir(), &problems);
  ASSERT_EQ(left.size(), total - 1);
  for (const OwnLevel& l : left) EXPECT_NE(l.file, last.file) << "the second page's last level is deleted";
}

TEST_F(EditorScreenTest, TryWinsRecordsAHintAndShares) {
  std::string readError;
  const std::string saveBytes = platform::ReadTextFile(savePath_, &readError).value_or("?");
  OpenEditor();
  SelectTool("Blob");
  TapLevel({0.0f, 2.5f});
  TapButton("Colour");  // pink
  TapLevel({0.0f, -2.0f});
  ASSERT_EQ(editor_->document().Count("Blobs"), 2) << editor_->message();
  const std::string edited = editor_->document().text();

  // Share refuses a level that was never won.
  TapButton("Share");
  EXPECT_TRUE(engine().shareOffer().offered().empty());
  EXPECT_FALSE(editor_->proven());

  // Back out of a try: the editor again, the edit intact.
  TapButton("Play");
  fx_->Frames(3);
  EXPECT_TRUE(editor_->trying());
  EXPECT_EQ(Screen(), "start");
  engine().input().PressBack();
  fx_->Frames(2);
  ASSERT_TRUE(editor_->editing());
  EXPECT_EQ(editor_->document().text(), edited);

  // Play, tap the start screen, dig from the blue blob down to the pink one.
  TapButton("Play");
  fx_->Frames(3);
  ASSERT_EQ(Screen(), "start");
  EXPECT_FALSE(platform::IsShownOnCanvas(*Find({"Canvas", "ScreenIn", "Levels"})))
      << "a try's start screen leads nowhere else";
  EXPECT_FALSE(platform::IsShownOnCanvas(*Find({"Canvas", "ScreenIn", "Editor"})));
  TapAt(vec2(540.0f, 900.0f));
  fx_->Frames(20);
  ASSERT_EQ(Screen(), "ingame");
  EXPECT_EQ(Find({"Canvas", "ScreenInGame", "TopBlock", "Level", "Text"})->GetComponent<platform::UiText>()->text,
            "My level 1");
  Drag({0.0f, 2.1f}, {0.0f, -1.6f}, 60);
  Shot("dug");
  for (int i = 0; i < 600 && Screen() != "end"; ++i) fx_->Frames(1);
  ASSERT_EQ(Screen(), "end") << "the try is won";
  fx_->Frames(50);
  Shot("won");
  EXPECT_TRUE(editor_->proven());
  Tap({"Canvas", "ScreenOut", "Continue"});
  fx_->Frames(30);
  ASSERT_TRUE(editor_->editing()) << "Continue returns to the editor";
  EXPECT_FALSE(fx_->refs().master->Trying());
  EXPECT_EQ(Screen(), "none");
  EXPECT_EQ(platform::ReadTextFile(savePath_, &readError).value_or(""), saveBytes) << "a try writes no progress";
  EXPECT_FALSE(engine().fixedFrames());

  // The dig became the hint; the level is won as it stands.
  const level::LevelNode* hint = editor_->document().level().initTemplate->FindChild("Hint");
  ASSERT_NE(hint, nullptr);
  ASSERT_GE(hint->ChildCount(), 1);
  ASSERT_TRUE(hint->Child(0)->line);
  EXPECT_GE(hint->Child(0)->line->size(), 2u);
  EXPECT_LE(hint->Child(0)->line->size(), 6u) << "simplified";
  EXPECT_NEAR(hint->Child(0)->line->front().y, 2.1f, 0.2f);
  ASSERT_TRUE(editor_->proven());
  ASSERT_TRUE(editor_->ownLevel().proof);

  TapButton("Share");
  ASSERT_EQ(engine().shareOffer().offered().size(), 1u);
  Shot("shared");
  const std::string code = engine().shareOffer().offered()[0];
  std::string error;
  auto shared = DecodeShareCode(code, &error);
  ASSERT_TRUE(shared) << error;
  EXPECT_EQ(shared->levelText, editor_->document().text());

  // An edit after the win takes the right to share away until won again.
  SelectTool("Blob");
  TapLevel({1.5f, 4.0f});
  EXPECT_EQ(editor_->document().Count("Blobs"), 3) << editor_->message();
  EXPECT_FALSE(editor_->proven());
  TapButton("Share");
  EXPECT_EQ(engine().shareOffer().offered().size(), 1u);

  // The proof wins the shared level again in a fresh game.
  const fs::path dataDir = fx_->dataDir();
  fx_.reset();
  level::LevelManager::data.reset();
  std::string glError;
  auto gl = platform::HeadlessGl::Create(1080, 1920, &glError);
  ASSERT_TRUE(gl) << glError;
  const fs::path fresh = test::MakeTempDir("editor-replay");
  platform::EngineConfig config;
  config.screen = {1080, 1920};
  config.dataDirectory = fresh;
  config.contentDirectory = game::testing::SourceContent();
  {
    platform::Engine replayEngine(config);
    gl->AttachTo(replayEngine);
    const app::ProofReplay replay = app::ReplayProof(replayEngine, shared->level, shared->proof);
    EXPECT_TRUE(replay.won) << replay.error;
    EXPECT_EQ(replay.frame, shared->proof.wonFrame);
    replayEngine.Shutdown();
  }
  level::LevelManager::data.reset();
  fs::remove_all(fresh);
}

}  // namespace
}  // namespace sb::editor
