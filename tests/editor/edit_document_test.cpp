// The editable level: a table of edits and the trees they make, refused
// edits that change nothing, and undo and redo back to the same bytes.

#include <gtest/gtest.h>

#include "editor/edit_document.h"
#include "level/level_file.h"

namespace sb::editor {
namespace {

// Edits go through EditDocument's own calls, and their effect is read back in three ways: by its
// queries, by walking the named groups under the level's initTemplate, and by comparing or
// reparsing its text. An element is addressed by a group name and a child index, so a reference
// depends on the order within its group. Tests look a group up again after an edit instead of
// relying on an earlier node pointer.
const level::LevelNode* GroupOf(const EditDocument& d, const char* name) {
  return d.level().initTemplate->FindChild(name);
}

TEST(EditDocument, ANewLevelOfEachTypeLoads) {
  for (GameType type : {GameType::Reach, GameType::Fit, GameType::Descent}) {
    EditDocument d(type);
    level::LevelResult r = level::ParseLevel(d.text(), "new");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.level->gameType, type);
  }
}

TEST(EditDocument, EditsMakeTheTreesTheyDescribe) {
  EditDocument d(GameType::Reach);
  d.SetSnap(true);
  // A blob comes with its pocket, snapped to the grid.
  EditResult blue = d.Place({.tool = Tool::Blob, .position = {0.1f, 2.05f}, .color = ElementColor::Blue});
  ASSERT_TRUE(blue.ok) << blue.message;
  ASSERT_TRUE(blue.placed);
  // Snapping rounds each coordinate to the nearest grid line: 0.1 goes down to 0 and 2.05 to 2.
  EXPECT_EQ(*d.PositionOf(*blue.placed), vec2(0.0f, 2.0f));
  const level::LevelNode* sand = GroupOf(d, "Sand");
  // The pocket is appended to the Sand group, so right after the placement it is the last child,
  // behind the sand the new level starts with.
  const level::LevelNode& pocket = *sand->Child(sand->ChildCount() - 1);
  EXPECT_EQ(pocket.buildingBlock->operation, level::BuildingBlock::Operation::Minus);
  EXPECT_EQ(pocket.LevelPosition(), vec2(0.0f, 2.0f));

  // The pocket moves, grows and goes with its blob.
  ASSERT_TRUE(d.Move(*blue.placed, {1.0f, -0.5f}).ok);
  sand = GroupOf(d, "Sand");
  // Move takes an offset, not a target: (0, 2) plus (1, -0.5) gives (1, 1.5), for the pocket as
  // for its blob.
  EXPECT_EQ(sand->Child(sand->ChildCount() - 1)->LevelPosition(), vec2(1.0f, 1.5f));
  ASSERT_TRUE(d.Transform(*blue.placed, 30.0f, 1.5f).ok);
  EXPECT_FLOAT_EQ(GroupOf(d, "Blobs")->Child(0)->localScale.x, 1.5f);
  EXPECT_EQ(GroupOf(d, "Blobs")->Child(0)->LevelAngleDegrees(), 0.0f) << "blobs are never turned";

  // An obstacle turns in steps of 15 degrees while the snap is on.
  EditResult ledge = d.Place({.tool = Tool::ObstacleBox, .position = {-1.0f, 4.0f}, .size = {2.0f, 0.3f}});
  ASSERT_TRUE(ledge.ok) << ledge.message;
  ASSERT_TRUE(d.Transform(*ledge.placed, 32.0f, 1.0f).ok);
  // 32 / 15 is about 2.13, which rounds to 2 steps, or 30 degrees.
  EXPECT_NEAR(GroupOf(d, "Obstacles")->Child(0)->LevelAngleDegrees(), 30.0f, 1e-3f);

  // A polygon is turned counter-clockwise and stored about its centre.
  EditResult rock = d.Place({.tool = Tool::RockPolygon, .outline = {{0, 0}, {0, 1}, {1, 1}, {1, 0}}});
  // The outline is given clockwise, so this placement takes the path that has to reverse it.
  ASSERT_TRUE(rock.ok) << rock.message;
  const level::LevelNode& poly = *GroupOf(d, "Rock")->Child(rock.placed->index);
  EXPECT_EQ(poly.LevelPosition(), vec2(0.5f, 0.5f));

  // The blob's reference is still good here because the ledge and the rock went into other groups
  // and shifted no index in Blobs.
  ASSERT_TRUE(d.Delete(*blue.placed).ok);
  EXPECT_EQ(GroupOf(d, "Blobs")->ChildCount(), 0);
  EXPECT_EQ(GroupOf(d, "Sand")->ChildCount(), 1) << "the pocket went with its blob";

  // The tree played is the loader's reading of the canonical text.
  level::LevelResult r = level::ParseLevel(d.text(), "edited");
  ASSERT_TRUE(r.ok()) << r.error;
}

TEST(EditDocument, RefusedEditsSayWhyAndChangeNothing) {
  EditDocument d(GameType::Reach);
  // Twenty cuts fill the allowance exactly, so the first case below fails on the count alone. They
  // also put a circle at y = -4 at index 1 of Sand, which the move case then pushes to y = 26.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(d.Place({.tool = Tool::SandCircle, .cut = true, .position = {0.0f, -4.0f + 0.25f * i}}).ok) << i;
  }
  const std::string before = d.text();
  struct Case {
    const char* what;
    std::function<EditResult(EditDocument&)> edit;
    const char* reason;
  } cases[] = {
      {"a twenty-first cut circle", [](EditDocument& e) { return e.Place({.tool = Tool::SandCircle, .cut = true}); },
       "more than 20"},
      {"a crossing outline",
       [](EditDocument& e) {
         // The first edge, (0,0) to (1,1), and the third, (1,0) to (0,1), meet at (0.5, 0.5).
         return e.Place({.tool = Tool::SandPolygon, .outline = {{0, 0}, {1, 1}, {1, 0}, {0, 1}}});
       },
       "cross"},
      {"a polygon of two points",
       [](EditDocument& e) {
         return e.Place({.tool = Tool::RockPolygon, .outline = {{0, 0}, {1, 1}}});
       },
       "3 points"},
      {"a blob off the level",
       [](EditDocument& e) {
         return e.Place({.tool = Tool::Blob, .position = {5.0f, 0.0f}});
       },
       "off the level"},
      {"a move off the level",
       [](EditDocument& e) {
         return e.Move({"Sand", 1}, {0.0f, 30.0f});
       },
       "off the level"},
      {"a move of nothing",
       [](EditDocument& e) {
         // No blob was placed in this document, so index 4 of Blobs names no element.
         return e.Move({"Blobs", 4}, {1.0f, 0.0f});
       },
       "nothing"},
      {"a shaft in a Reach level", [](EditDocument& e) { return e.SetDescent(3, -20.0f); }, "Descent"},
  };
  const int sizeBefore = d.Count("Sand");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditResult r = c.edit(d);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    // All cases share one document, so comparing the text after each one pins a stray change on
    // the case that made it.
    EXPECT_TRUE(d.text() == before) << "the refused edit changed the level";
  }
  EXPECT_EQ(d.Count("Sand"), sizeBefore);
}

TEST(EditDocument, UndoAndRedoStepBackToTheSameBytesForAHundredSteps) {
  EditDocument d(GameType::Fit);
  std::vector<std::string> texts = {d.text()};
  // Every third step adds a zone; the two moves between them cancel out, so the first zone strays
  // at most 0.25 from its starting height and no move is refused for leaving the level.
  for (int i = 0; i < 120; ++i) {
    EditResult r =
        i % 3 == 0
            ? d.Place({.tool = Tool::Zone, .position = {-2.0f + 0.25f * (i % 16), 1.0f}, .color = ElementColor::Pink})
            : d.Move({"Zones", 0}, {0.0f, i % 2 ? 0.25f : -0.25f});
    ASSERT_TRUE(r.ok) << i << ": " << r.message;
    // texts[i] is the level after i edits, with the untouched level at 0, which gives 121 entries
    // for 120 steps.
    texts.push_back(d.text());
  }
  for (int i = 120; i > 0; --i) {
    ASSERT_TRUE(d.Undo()) << i;
    ASSERT_EQ(d.text(), texts[static_cast<size_t>(i - 1)]) << i;
  }
  // The history ends at the untouched level, so one more undo reports false.
  EXPECT_FALSE(d.Undo());
  for (int i = 1; i <= 120; ++i) {
    ASSERT_TRUE(d.Redo());
    ASSERT_EQ(d.text(), texts[static_cast<size_t>(i)]);
  }
  EXPECT_FALSE(d.Redo());
  // A new edit after an undo drops the steps that were undone.
  d.Undo();
  // Changing the game type counts as an edit like any other, so it too discards the step left to
  // redo.
  ASSERT_TRUE(d.SetGameType(GameType::Reach).ok);
  EXPECT_FALSE(d.CanRedo());
}

TEST(EditDocument, PicksTheTopmostElementUnderAPoint) {
  EditDocument d(GameType::Reach);
  EditResult box = d.Place({.tool = Tool::RigidBox, .position = {1.0f, 1.0f}, .size = {1.0f, 1.0f}});
  EditResult blob = d.Place({.tool = Tool::Blob, .position = {-1.0f, 2.0f}});
  ASSERT_TRUE(box.ok && blob.ok);
  // The point is about 0.22 from the blob's centre, so a hit need not be exact.
  EXPECT_EQ(d.ElementAt({-1.2f, 2.1f}), blob.placed);
  // Size is the full width, so the box reaches 0.5 from its centre each way; this point lies 0.4
  // off on both axes, near a corner.
  EXPECT_EQ(d.ElementAt({1.4f, 0.6f}), box.placed);
  // Beside the box, inside its pocket: the pocket is never picked alone,
  // the sand fill below it is.
  EXPECT_EQ(d.ElementAt({1.0f, 1.7f}), (ElementRef{"Sand", 0}));
  EXPECT_EQ(d.ElementAt({0.0f, 7.9f}), std::nullopt);
}

TEST(SimplifyLine, KeepsTheCornersOfAStrokeAndDropsItsJitter) {
  std::vector<vec2> line;
  // The stroke runs down 2 units with every odd point 0.01 to the side, well under the 0.05
  // tolerance. Point 20 is even, so the corner itself carries no jitter.
  for (int i = 0; i <= 20; ++i) line.push_back({0.0f, -0.1f * i + (i % 2 ? 0.01f : 0.0f)});
  for (int i = 1; i <= 20; ++i) line.push_back({0.1f * i, -2.0f});
  const auto s = SimplifyLine(line, 0.05f);
  // Of 41 points only the start, the corner and the end remain.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1], vec2(0.0f, -2.0f));
}

}  // namespace
}  // namespace sb::editor
