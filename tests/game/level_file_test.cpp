/*
 * Checks how level JSON becomes a LevelData tree and how bad input is turned down with a one-line
 * message that starts with the file and the place of the trouble. Small string builders assemble
 * documents in memory, ParseLevel reads them, and the tests look either at the resulting nodes or
 * at the start of the error. Two parameterised tables face each other: Refused cases fix the exact
 * place reported, Accepted cases fix what must still load, often one step inside the same limit.
 * Later tests go through the disk with LoadLevelAsset and LoadLevelFile, and the last one measures
 * the geometry of a real level.
 */
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "level/level_file.h"
#include "platform/io/asset_store.h"
#include "support/gl_fixture.h"

namespace sb::level {
namespace {

namespace fs = std::filesystem;
using Cat = BuildingBlock::Category;
using Geo = BuildingBlock::Geometry;
using Op = BuildingBlock::Operation;

// Only a label handed to ParseLevel: no file of this name is opened, and the tests expect it back
// at the start of each error.
constexpr const char* kFile = "test.json";

// A whole level file around the given groups.
std::string Doc(const std::string& groups, const std::string& head = R"("gameType": "Reach")") {
  // head is pasted in front of a comma, so it must be a non-empty list of members without braces
  // or a trailing comma. Empty groups are fine and give a root with no children.
  return "{" + head + R"(, "tree": {"name": "t", "children": [)" + groups + "]}}";
}
// name and elements are pasted in unescaped; elements is a comma-separated list of JSON nodes, and
// an empty string makes an empty group.
std::string Group(const std::string& name, const std::string& elements) {
  return R"({"name": ")" + name + R"(", "children": [)" + elements + "]}";
}
// Separators go only between copies, so the result can be followed by ", " and more elements.
// Repeat(3, "x") gives "x, x, x", and n of 0 or less gives an empty string.
std::string Repeat(int n, const std::string& element) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + element;
  return s;
}
// A polygon of n points on a circle, counter-clockwise.
std::string Ring(int n) {
  // The first point is not repeated at the end, so the outline has exactly n points, which the 500
  // and 501 point cases count on. Ring(4) gives about (1, 0), (0, 1), (-1, 0), (0, -1).
  std::ostringstream s;
  s << "[";
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    s << (i ? ", " : "") << "[" << std::cos(a) << ", " << std::sin(a) << "]";
  }
  s << "]";
  return s.str();
}

// The text must end in its closing brace with nothing after it: the PolygonUnderAnElement case
// cuts off the last character to append a "children" member.
const std::string kSandBox = R"({"block": {"category": "Sand", "geometry": "Box", "operation": "Plus"}, "scale": 1})";
// The corners run counter-clockwise, and the obstacle cases depend on that order: the same square
// is accepted as it stands and refused once a negative scale mirrors it.
const std::string kSquare = "[[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]]";
// A blob needs a colour but no operation, unlike sand and rock blocks, which are refused without
// one.
const std::string kBlueBlob = R"({"block": {"category": "Blob", "geometry": "Circle", "color": "Blue"}})";
// The default line has two points, the fewest a stroke may have; a one-point line is refused.
// index is written as given, so negative values reach the parser.
std::string Stroke(int index, const std::string& line = "[[0, 0], [1, 1]]") {
  return R"({"line": )" + line + R"(, "stroke": {"strokeIndex": )" + std::to_string(index) +
         R"(, "timeBeforeStroke": 0.5}})";
}
// Wraps the leaf depth times, so depth + 1 nodes are nested. Deep(1) is one node whose only child
// is the leaf.
std::string Deep(int depth) {
  std::string s = R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) s = R"({"children": [)" + s + "]}";
  return s;
}

// Each kind of value appears in at least one node, with short and long forms side by side, so the
// expectations below also pin down what fills the parts a file leaves out.
TEST(LevelFileTest, ReadsEveryFieldOfTheFormat) {
  const std::string text = R"({
    "comment": "every field once",
    "gameType": "Descent", "nbBlobsNeeded": 4, "cameraYMin": -12.5,
    "tree": {
      "name": "example", "position": [0.5, -1],
      "children": [
        {"name": "Sand", "children": [
          {"name": "box", "block": {"category": "Sand", "geometry": "Box", "operation": "Minus"},
           "position": [1, 2, 3], "rotation": 45, "scale": [3, 4]},
          {"name": "poly", "active": false,
           "block": {"category": "Sand", "geometry": "Polygon", "operation": "Plus"},
           "polygon": [[0, 0], [1, 0], [0, 1]]},
          {"name": "comp", "block": {"category": "Sand", "geometry": "Composite", "operation": "Plus"},
           "composite": [[[0, 0], [1, 0], [0, 1]], [[5, 5], [6, 5], [5, 6]]],
           "rotation": {"x": 0, "y": 0, "z": 1, "w": 1}, "scale": 2,
           "children": [{"name": "deep"}]}
        ]},
        {"name": "Zones", "children": [
          {"block": {"category": "Zone", "geometry": "Polygon", "color": "Pink"}, "polygon": [[0, 0], [1, 0], [1, 1]]}
        ]},
        {"name": "Hint", "children": [
          {"name": "s", "line": [[0, 1], [2, 3, 4]], "stroke": {"strokeIndex": 0, "timeBeforeStroke": 0.75}}
        ]}
      ]
    }
  })";
  LevelResult r = ParseLevel(text, kFile);
  // Must stop the test on failure, because the next line dereferences the level.
  ASSERT_TRUE(r.ok()) << r.error;
  const LevelData& d = *r.level;
  EXPECT_EQ(d.gameType, GameType::Descent);
  EXPECT_EQ(d.nbBlobsNeeded, 4);
  EXPECT_FLOAT_EQ(d.cameraYMin, -12.5f);
  ASSERT_TRUE(d.initTemplate);
  const LevelNode& root = *d.initTemplate;
  EXPECT_EQ(root.name, "example");
  // The file gives two numbers, and z becomes 0.
  EXPECT_EQ(root.localPosition, vec3(0.5f, -1.0f, 0.0f));
  ASSERT_EQ(root.ChildCount(), 3);
  EXPECT_EQ(root.Child(0)->name, "Sand");
  EXPECT_EQ(root.Child(2)->name, "Hint");

  const LevelNode& sand = *root.Child(0);
  ASSERT_EQ(sand.ChildCount(), 3);
  const LevelNode& box = *sand.Child(0);
  ASSERT_TRUE(box.buildingBlock);
  EXPECT_EQ(box.buildingBlock->category, Cat::Sand);
  EXPECT_EQ(box.buildingBlock->geometry, Geo::Box);
  EXPECT_EQ(box.buildingBlock->operation, Op::Minus);
  EXPECT_EQ(box.buildingBlock->color, ElementColor::Blue);  // the record's default
  EXPECT_TRUE(box.activeSelf);
  EXPECT_EQ(box.localPosition, vec3(1.0f, 2.0f, 3.0f));
  EXPECT_NEAR(box.LevelAngleDegrees(), 45.0f, 1e-3f);
  // Two numbers set x and y and leave z at 1, where a short position leaves z at 0. A single
  // number, as in the "comp" node, fills all three axes.
  EXPECT_EQ(box.localScale, vec3(3.0f, 4.0f, 1.0f));
  // The optional parts stay empty when their keys are missing, so readers can test for presence
  // instead of for an empty list.
  EXPECT_FALSE(box.polygon || box.composite || box.line || box.stroke);

  const LevelNode& poly = *sand.Child(1);
  EXPECT_FALSE(poly.activeSelf);
  ASSERT_TRUE(poly.polygon);
  // The node is switched off, yet its outline is still read: "active": false affects later checks,
  // not parsing.
  EXPECT_EQ(*poly.polygon, (std::vector<vec2>{{0, 0}, {1, 0}, {0, 1}}));

  const LevelNode& comp = *sand.Child(2);
  ASSERT_TRUE(comp.composite);
  ASSERT_EQ(comp.composite->size(), 2u);
  // Second path, third point, which shows that the paths are kept apart and in file order.
  EXPECT_EQ((*comp.composite)[1][2], vec2(5.0f, 6.0f));
  // The quaternion is normalised: (0, 0, 1, 1) is a quarter turn about z.
  EXPECT_NEAR(glm::length(comp.localRotation), 1.0f, 1e-6f);
  // Scaled to unit length, z and w are both about 0.7071. That is the sine and cosine of half the
  // angle, so the half angle is 45 degrees and the turn is 90.
  EXPECT_NEAR(comp.LevelAngleDegrees(), 90.0f, 1e-3f);
  EXPECT_EQ(comp.localScale, vec3(2.0f));
  ASSERT_EQ(comp.ChildCount(), 1);
  EXPECT_EQ(comp.Child(0)->name, "deep");
  // Local values are the node's own: the parent's scale of 2 and its quarter turn are not folded
  // into the child, which keeps the defaults.
  EXPECT_EQ(comp.Child(0)->localScale, vec3(1.0f));
  // The w component comes first in this constructor, so this is the identity rotation.
  EXPECT_EQ(comp.Child(0)->localRotation, quat(1.0f, 0.0f, 0.0f, 0.0f));

  const LevelNode& zone = *root.Child(1)->Child(0);
  EXPECT_EQ(zone.name, "");
  EXPECT_EQ(zone.buildingBlock->color, ElementColor::Pink);
  // The zone's block names no operation, and the record then holds Plus. For sand and rock the
  // same omission is an error.
  EXPECT_EQ(zone.buildingBlock->operation, Op::Plus);

  const LevelNode& stroke = *root.Child(2)->Child(0);
  ASSERT_TRUE(stroke.line && stroke.stroke);
  // Line points may mix two and three numbers: [0, 1] becomes (0, 1, 0), while [2, 3, 4] keeps its
  // z. Polygon points are stricter, and a third number there is refused.
  EXPECT_EQ(*stroke.line, (std::vector<vec3>{{0, 1, 0}, {2, 3, 4}}));
  EXPECT_EQ(stroke.stroke->strokeIndex, 0);
  EXPECT_FLOAT_EQ(stroke.stroke->timeBeforeStroke, 0.75f);
}

// Both values fall back to zero for a Reach level. A Descent level that lacks either one is
// refused, as the DescentWithout cases show.
TEST(LevelFileTest, ReachLevelsMayLeaveOutTheDescentValues) {
  LevelResult r = ParseLevel(Doc(""), kFile);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.level->nbBlobsNeeded, 0);
  EXPECT_EQ(r.level->cameraYMin, 0.0f);
  EXPECT_EQ(r.level->initTemplate->ChildCount(), 0);
}

// The twist names elements by "Group/index" and strokes by their play index.
std::string TwistDoc(const std::string& twist) {
  // There are two blobs and one stroke, so "Blobs/0" and "Blobs/1" are valid paths and "Blobs/2"
  // is the first one past the end. The Twist cases are built on these counts. twist is pasted in
  // as a raw JSON value, so it can also be a list or another wrong type.
  return Doc(Group("Blobs", kBlueBlob + ", " + kBlueBlob) + ", " + Group("Hint", Stroke(0)),
             R"("gameType": "Reach", "twist": )" + twist);
}

// The strokes keep their written order, 2 before 0. Index 2 is accepted although the document's
// Hint group holds only stroke 0, so the twist's strokes are not matched against that group.
TEST(LevelFileTest, ReadsTheTwist) {
  LevelResult r = ParseLevel(TwistDoc(R"({"idea": "one blob is not enough", "without": ["Blobs/1"],
                                          "strokes": [2, 0]})"),
                             kFile);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_TRUE(r.level->twist.has_value());
  EXPECT_EQ(r.level->twist->idea, "one blob is not enough");
  EXPECT_EQ(r.level->twist->without, std::vector<std::string>{"Blobs/1"});
  EXPECT_EQ(r.level->twist->strokes, (std::vector<int32_t>{2, 0}));
  // A file without the key gives an empty optional, not a twist with empty fields.
  EXPECT_FALSE(ParseLevel(Doc(""), kFile).level->twist.has_value());
}

struct Refused {
  // Becomes the last part of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores, or GoogleTest rejects it.
  const char* name;
  std::string text;
  std::string place;  // where the message must point
};
// GoogleTest finds this through the argument's type, so it must stay in the same namespace as
// Refused. Without it a failure would print the struct as raw bytes.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class LevelFileRefusedTest : public ::testing::TestWithParam<Refused> {};

// Runs once for each entry of the Format, Twist and Readers tables. A refusal must leave no level
// behind, and the message must fit on one line.
TEST_P(LevelFileRefusedTest, NamesTheFileAndThePlace) {
  const Refused& c = GetParam();
  LevelResult r = ParseLevel(c.text, kFile);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.level);
  // The closing ": " makes the match exact. An error at "Sand/0/scale" does not satisfy a case
  // that expects "Sand/0", because a slash follows where the colon should be.
  const std::string prefix = std::string(kFile) + ": " + c.place + ": ";
  // substr cuts a shorter message down to what is there and does not throw, so an empty error
  // shows up as a plain mismatch.
  EXPECT_EQ(r.error.substr(0, prefix.size()), prefix) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
}

// The place of the "children" of the deepest node a file may hold under
// "Sand": the element is at depth 2, "Sand/0"; depth d adds d - 2 more "/0".
std::string DeepPlace() {
  // With a limit of 4 the loop would run for depths 3 and 4 and give "Sand/0/0/0/children". The
  // TooDeep case nests Deep(40) under "Sand", which puts its leaf at depth 42, so
  // kMaxLevelTreeDepth must stay below 42 for that case to be refused.
  std::string place = "Sand/0";
  for (int d = 3; d <= kMaxLevelTreeDepth; ++d) place += "/0";
  return place + "/children";
}

// A head for Doc with both values that a Descent level must state.
const std::string kDescent = R"("gameType": "Descent", "nbBlobsNeeded": 1, "cameraYMin": -40)";

// Mistakes in the text or in a single value. Text the JSON reader cannot take is reported by line
// and column, both counted from 1: in SyntaxError the stray "]" is the 12th character of the
// second line. 1e400 is too big even for a double, so it is reported this way too, and find() + 1
// gives its column because Doc writes no newline. 1e39 and -3.5e38 fit a double but not a float,
// so the field's path is reported. A second group of the same name, or one without a name, is
// addressed as "tree/" and its index.
INSTANTIATE_TEST_SUITE_P(
    Format, LevelFileRefusedTest,
    ::testing::Values(
        Refused{"SyntaxError", "{\"gameType\": \"Reach\",\n  \"tree\": {]}", "line 2, column 12"},
        Refused{"Empty", "", "line 1, column 1"}, Refused{"NotAnObject", "[1, 2]", "top level"},
        Refused{"MissingGameType", R"({"tree": {}})", "gameType"},
        Refused{"UnknownGameType", R"({"gameType": "reach", "tree": {}})", "gameType"},
        Refused{"GameTypeNotText", R"({"gameType": 0, "tree": {}})", "gameType"},
        Refused{"MissingTree", R"({"gameType": "Fit"})", "tree"},
        Refused{"UnknownTopKey", R"({"gameType": "Fit", "tree": {}, "levelName": "x"})", "levelName"},
        Refused{"TreeNotObject", R"({"gameType": "Fit", "tree": []})", "tree"},
        Refused{"UnknownNodeKey", Doc(Group("Sand", R"({"postion": [0, 0]})")), "Sand/0/postion"},
        Refused{"PositionWrongType", Doc(Group("Sand", R"({"position": "0, 0"})")), "Sand/0/position"},
        Refused{"PositionFourNumbers", Doc(Group("Sand", R"({"position": [0, 0, 0, 0]})")), "Sand/0/position"},
        Refused{"ActiveNotBool", Doc(Group("Sand", R"({"active": 1})")), "Sand/0/active"},
        Refused{"NameNotText", Doc(Group("Sand", R"({"name": 3})")), "Sand/0/name"},
        Refused{"NodeNotObject", Doc(Group("Sand", "3")), "Sand/0"},
        Refused{"ChildrenNotList", Doc(Group("Sand", R"({"children": {}})")), "Sand/0/children"},
        Refused{"UnknownCategory",
                Doc(Group("Sand", R"({"block": {"category": "sand", "geometry": "Box", "operation": "Plus"}})")),
                "Sand/0/block/category"},
        Refused{"UnknownGeometry",
                Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Square", "operation": "Plus"}})")),
                "Sand/0/block/geometry"},
        Refused{"UnknownOperation",
                Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Box", "operation": "Add"}})")),
                "Sand/0/block/operation"},
        Refused{"UnknownColor",
                Doc(Group("Blobs", R"({"block": {"category": "Blob", "geometry": "Circle", "color": "Purple"}})")),
                "Blobs/0/block/color"},
        Refused{"UnknownBlockKey",
                Doc(Group("Blobs", R"({"block": {"category": "Blob", "geometry": "Circle", "colour": "Blue"}})")),
                "Blobs/0/block/colour"},
        Refused{"MissingGeometry", Doc(Group("Sand", R"({"block": {"category": "Sand", "operation": "Plus"}})")),
                "Sand/0/block/geometry"},
        Refused{"MissingOperation", Doc(Group("Rock", R"({"block": {"category": "Rock", "geometry": "Box"}})")),
                "Rock/0/block/operation"},
        Refused{"MissingColor", Doc(Group("Zones", R"({"block": {"category": "Zone", "geometry": "Polygon"}})")),
                "Zones/0/block/color"},
        Refused{"NumberBeyondDouble", Doc(Group("Sand", R"({"scale": [1e400, 1]})")),
                "line 1, column " + std::to_string(Doc(Group("Sand", R"({"scale": [1e400, 1]})")).find("1e400") + 1)},
        Refused{"NumberBeyondFloat", Doc(Group("Sand", R"({"scale": [-3.5e38, 1]})")), "Sand/0/scale"},
        Refused{"FloatOverflow", Doc(Group("Sand", R"({"position": [1e39, 0]})")), "Sand/0/position"},
        Refused{"BadPolygonPoint", Doc(Group("Sand", R"({"polygon": [[0, 0], [1]]})")), "Sand/0/polygon/1"},
        Refused{"PolygonPointWithZ", Doc(Group("Sand", R"({"polygon": [[0, 0, 1]]})")), "Sand/0/polygon/0"},
        Refused{"BadLinePoint", Doc(Group("Hint", R"({"line": [[0, 0], "x"]})")), "Hint/0/line/1"},
        Refused{"ZeroQuaternion", Doc(Group("Sand", R"({"rotation": {"x": 0, "y": 0, "z": 0, "w": 0}})")),
                "Sand/0/rotation"},
        Refused{"QuaternionMissingW", Doc(Group("Sand", R"({"rotation": {"x": 0, "y": 0, "z": 0}})")),
                "Sand/0/rotation/w"},
        Refused{"RotationAsList", Doc(Group("Sand", R"({"rotation": [0, 0, 30]})")), "Sand/0/rotation"},
        Refused{"EmptyComposite", Doc(Group("Rock", R"({"composite": []})")), "Rock/0/composite"},
        Refused{"StrokeIndexNotWhole", Doc(Group("Hint", R"({"stroke": {"strokeIndex": 1.5, "timeBeforeStroke": 0}})")),
                "Hint/0/stroke/strokeIndex"},
        Refused{"StrokeMissingDelay", Doc(Group("Hint", R"({"stroke": {"strokeIndex": 0}})")),
                "Hint/0/stroke/timeBeforeStroke"},
        Refused{"NegativeDelay", Doc(Group("Hint", R"({"stroke": {"strokeIndex": 0, "timeBeforeStroke": -1}})")),
                "Hint/0/stroke/timeBeforeStroke"},
        Refused{"NbBlobsNotWhole", Doc("", R"("gameType": "Reach", "nbBlobsNeeded": 2.5)"), "nbBlobsNeeded"},
        Refused{"NbBlobsOutOfRange", Doc("", R"("gameType": "Reach", "nbBlobsNeeded": 3000000000)"), "nbBlobsNeeded"},
        Refused{"DescentWithoutNbBlobs", Doc("", R"("gameType": "Descent", "cameraYMin": -40)"), "nbBlobsNeeded"},
        Refused{"DescentWithoutCameraYMin", Doc("", R"("gameType": "Descent", "nbBlobsNeeded": 3)"), "cameraYMin"},
        Refused{"TooDeep", Doc(Group("Sand", Deep(40))), DeepPlace()},
        Refused{"SecondGroupOfAName", Doc(Group("Sand", "") + ", " + Group("Sand", R"({"bogus": 1})")),
                "tree/1/0/bogus"},
        Refused{"UnnamedGroup", Doc(R"({"children": [{"bogus": 1}]})"), "tree/0/0/bogus"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// A fault in one list entry is reported at that entry, counted from 0, so the repeated stroke in
// [0, 0] is "twist/strokes/1". A twist with neither "without" nor "strokes" is reported at "twist"
// itself, while an empty list is reported at the list. "Blobs/-1" and plain "Blobs" are refused at
// the entry just as "Blobs/2" is.
INSTANTIATE_TEST_SUITE_P(
    Twist, LevelFileRefusedTest,
    ::testing::Values(
        Refused{"TwistNotObject", TwistDoc("[]"), "twist"},
        Refused{"TwistUnknownKey", TwistDoc(R"({"idea": "x", "strokes": [0], "skip": 1})"), "twist/skip"},
        Refused{"TwistWithoutIdea", TwistDoc(R"({"strokes": [0]})"), "twist/idea"},
        Refused{"TwistEmptyIdea", TwistDoc(R"({"idea": "", "strokes": [0]})"), "twist/idea"},
        Refused{"TwistChangesNothing", TwistDoc(R"({"idea": "x"})"), "twist"},
        Refused{"TwistEmptyWithout", TwistDoc(R"({"idea": "x", "without": []})"), "twist/without"},
        Refused{"TwistNoSuchGroup", TwistDoc(R"({"idea": "x", "without": ["Rigids/0"]})"), "twist/without/0"},
        Refused{"TwistIndexPastTheGroup", TwistDoc(R"({"idea": "x", "without": ["Blobs/2"]})"), "twist/without/0"},
        Refused{"TwistIndexNotANumber", TwistDoc(R"({"idea": "x", "without": ["Blobs/-1"]})"), "twist/without/0"},
        Refused{"TwistPathWithoutIndex", TwistDoc(R"({"idea": "x", "without": ["Blobs"]})"), "twist/without/0"},
        Refused{"TwistStrokeNegative", TwistDoc(R"({"idea": "x", "strokes": [0, -1]})"), "twist/strokes/1"},
        Refused{"TwistStrokeTwice", TwistDoc(R"({"idea": "x", "strokes": [0, 0]})"), "twist/strokes/1"},
        Refused{"TwistStrokeNotWhole", TwistDoc(R"({"idea": "x", "strokes": [0.5]})"), "twist/strokes/0"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// Well-formed text whose content is refused. Counts run per group and operation: at most 20 boxes,
// so the 21st is named as "Sand/20". Polygons and composites share one count, 11 + 10 = 21. Points
// are summed over elements, and 300 + 201 = 501 passes 500 at the second, "Sand/1". In
// StrokeIndexGap the indices are 0 and 2, and the element holding 2 is blamed. Values such as 3e38
// and 1e30 fit a float, so they get past parsing and are caught by size or position.
// BlobMadeHugeByItsGroup shows that a group's scale counts towards its elements.
INSTANTIATE_TEST_SUITE_P(
    Readers, LevelFileRefusedTest,
    ::testing::Values(
        Refused{
            "PolygonSandWithoutOutline",
            Doc(Group("Sand", kSandBox + ", " + kSandBox +
                                  R"(, {"block": {"category": "Sand", "geometry": "Polygon", "operation": "Plus"}})")),
            "Sand/2/polygon"},
        Refused{"CompositeRockWithoutOutline",
                Doc(Group("Rock", R"({"block": {"category": "Rock", "geometry": "Composite", "operation": "Minus"}})")),
                "Rock/0/composite"},
        Refused{"TerrainPolygonOfTwoPoints",
                Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Polygon", "operation": "Plus"},
                                      "polygon": [[0, 0], [1, 0]]})")),
                "Sand/0/polygon"},
        Refused{"CompositePathZeroOfTwoPoints",
                Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Composite", "operation": "Plus"},
                                      "composite": [[[0, 0], [1, 0]], [[0, 0], [1, 0], [0, 1]]]})")),
                "Sand/0/composite/0"},
        Refused{"TerrainBoxOfZeroSize",
                Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Box", "operation": "Plus"},
                                      "scale": [0, 1]})")),
                "Sand/0/scale"},
        Refused{"ObstacleWithoutOutline",
                Doc(Group("Obstacles", R"({"block": {"category": "Rigid", "geometry": "Circle"}})")),
                "Obstacles/0/polygon"},
        Refused{"ObstacleClockwise", Doc(Group("Obstacles", R"({"block": {"category": "Rigid", "geometry": "Box"},
                                           "polygon": [[-0.5, 0.5], [0.5, 0.5], [0.5, -0.5], [-0.5, -0.5]]})")),
                "Obstacles/0/polygon"},
        Refused{"ObstacleMirroredByItsScale",
                Doc(Group("Obstacles", R"({"block": {"category": "Rigid", "geometry": "Box"}, "scale": [-1, 1],
                                           "polygon": )" +
                                           kSquare + "}")),
                "Obstacles/0/polygon"},
        Refused{"BlobOfZeroSize",
                Doc(Group("Blobs", R"({"block": {"category": "Blob", "geometry": "Circle", "color": "FrozenBlue"},
                                       "scale": [0, 1]})")),
                "Blobs/0/scale"},
        Refused{"RigidOfNegativeSize",
                Doc(Group("Rigids", R"({"block": {"category": "Rigid", "geometry": "Box"}, "scale": [1, -1]})")),
                "Rigids/0/scale"},
        Refused{"BlobFarOutside",
                Doc(Group("Blobs", R"({"block": {"category": "Blob", "geometry": "Circle", "color": "Blue"},
                                       "position": [3e38, 0]})")),
                "Blobs/0"},
        Refused{"BlobOfHugeSize",
                Doc(Group("Blobs", R"({"block": {"category": "Blob", "geometry": "Circle", "color": "Blue"},
                                       "scale": 1e30})")),
                "Blobs/0/scale"},
        Refused{"BlobOfTinySize",
                Doc(Group("Blobs", R"({"block": {"category": "Blob", "geometry": "Circle", "color": "Pink"},
                                       "scale": 1e-30})")),
                "Blobs/0/scale"},
        Refused{"BlobMadeHugeByItsGroup", Doc(R"({"name": "Blobs", "scale": 1e20, "children": [
                         {"block": {"category": "Blob", "geometry": "Circle", "color": "Blue"}}]})"),
                "Blobs/0/scale"},
        Refused{"RigidTooLong",
                Doc(Group("Rigids", R"({"block": {"category": "Rigid", "geometry": "Box"}, "scale": [1, 1e6]})")),
                "Rigids/0/scale"},
        Refused{"ObstacleTooSmall", Doc(Group("Obstacles", R"({"block": {"category": "Rigid", "geometry": "Box"},
                                       "scale": 1e-4, "polygon": [[-1, -1], [1, -1], [1, 1], [-1, 1]]})")),
                "Obstacles/0/scale"},
        Refused{"SandPointFarOutside",
                Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Polygon", "operation": "Plus"},
                                      "polygon": [[0, 0], [5000, 0], [0, 1]]})")),
                "Sand/0/polygon/1"},
        Refused{"ZoneOfTwoPoints",
                Doc(Group("Zones", R"({"block": {"category": "Zone", "geometry": "Polygon", "color": "Blue"},
                                       "polygon": [[0, 0], [1, 0]]})")),
                "Zones/0/polygon"},
        Refused{"StrokeWithoutRecord", Doc(Group("Hint", R"({"line": [[0, 0], [1, 1]]})")), "Hint/0/stroke"},
        Refused{"StrokeWithoutLine", Doc(Group("Hint", R"({"stroke": {"strokeIndex": 0, "timeBeforeStroke": 0}})")),
                "Hint/0/line"},
        Refused{"StrokeOfOnePoint", Doc(Group("Hint", Stroke(0, "[[0, 0]]"))), "Hint/0/line"},
        Refused{"StrokeIndexGap", Doc(Group("Hint", Stroke(0) + ", " + Stroke(2))), "Hint/1/stroke/strokeIndex"},
        Refused{"StrokeIndexRepeated", Doc(Group("Hint", Stroke(0) + ", " + Stroke(0))), "Hint/1/stroke/strokeIndex"},
        Refused{"StrokeIndexNegative", Doc(Group("Hint", Stroke(-1))), "Hint/0/stroke/strokeIndex"},
        Refused{"DescentNeedingNoBlob", Doc("", R"("gameType": "Descent", "nbBlobsNeeded": 0, "cameraYMin": -4)"),
                "nbBlobsNeeded"},
        Refused{"NegativeNbBlobs", Doc("", R"("gameType": "Reach", "nbBlobsNeeded": -1)"), "nbBlobsNeeded"},
        Refused{"TwentyOnePlusBoxes", Doc(Group("Sand", Repeat(21, kSandBox))), "Sand/20"},
        Refused{"TwentyOneMinusCircles",
                Doc(Group("Rock", Repeat(21, R"({"block": {"category": "Rock", "geometry": "Circle",
                                                           "operation": "Minus"}})"))),
                "Rock/20"},
        Refused{"TwentyOnePolygons",
                Doc(Group("Sand", Repeat(11, R"({"block": {"category": "Sand", "geometry": "Polygon",
                                                           "operation": "Plus"}, "polygon": )" +
                                                 kSquare + "}") +
                                      ", " +
                                      Repeat(10, R"({"block": {"category": "Sand", "geometry": "Composite",
                                                           "operation": "Plus"}, "composite": [)" +
                                                     kSquare + "]}"))),
                "Sand/20"},
        Refused{"FiveHundredAndOnePoints",
                Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Polygon", "operation": "Minus"},
                                      "polygon": )" +
                                      Ring(300) + R"(}, {"block": {"category": "Sand",
                                      "geometry": "Polygon", "operation": "Minus"}, "polygon": )" +
                                      Ring(201) + "}")),
                "Sand/1"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// Has no place field, since a document that loads must leave the error empty.
struct Accepted {
  const char* name;
  std::string text;
};
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

class LevelFileAcceptedTest : public ::testing::TestWithParam<Accepted> {};

// Checks the empty error as well as ok(), so a level that loads with a leftover message also
// fails.
TEST_P(LevelFileAcceptedTest, Loads) {
  LevelResult r = ParseLevel(GetParam().text, kFile);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    NotRead, LevelFileAcceptedTest,
    ::testing::Values(
        Accepted{"InactivePolygonWithoutOutline", Doc(Group("Sand", R"({"active": false,
                                       "block": {"category": "Sand", "geometry": "Polygon", "operation": "Plus"}})"))},
        Accepted{"PolygonOfAnotherCategory",
                 Doc(Group("Sand", R"({"block": {"category": "Rock", "geometry": "Polygon", "operation": "Plus"}})"))},
        Accepted{"PolygonUnderAnElement", Doc(Group("Sand", kSandBox.substr(0, kSandBox.size() - 1) + R"(, "children": [
                     {"block": {"category": "Sand", "geometry": "Polygon", "operation": "Plus"}}]})"))},
        Accepted{"ZoneWithoutOutline",
                 Doc(Group("Zones", R"({"block": {"category": "Zone", "geometry": "Polygon", "color": "Blue"}},
                                       {"block": {"category": "Zone", "geometry": "Composite", "color": "Pink"}})"))},
        Accepted{"ObstacleMarkedObstacle",
                 Doc(Group("Obstacles", R"({"block": {"category": "Obstacle", "geometry": "Box"}})"))},
        Accepted{"ObstacleOfLineGeometry",
                 Doc(Group("Obstacles", R"({"block": {"category": "Rigid", "geometry": "Line"}})"))},
        Accepted{"RigidPolygonOfZeroSize",
                 Doc(Group("Rigids", R"({"block": {"category": "Rigid", "geometry": "Polygon"}, "scale": 0})"))},
        Accepted{"VioletBlobOfZeroSize",
                 Doc(Group("Blobs", R"({"block": {"category": "Blob", "geometry": "Circle", "color": "Violet"},
                                       "scale": 0})"))},
        Accepted{"TwentyBoxesOfEachOperation",
                 Doc(Group("Sand",
                           Repeat(20, kSandBox) + ", " + Repeat(20, R"({"block": {"category": "Sand", "geometry": "Box",
                                                                "operation": "Minus"}})")))},
        Accepted{"TwentyFirstBoxSwitchedOff",
                 Doc(Group("Sand", Repeat(20, kSandBox) + R"(, {"active": false, "block": {"category": "Sand",
                                       "geometry": "Box", "operation": "Plus"}})"))},
        Accepted{"FiveHundredPointsPerOperation",
                 Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Polygon", "operation": "Minus"},
                                      "polygon": )" +
                                       Ring(300) + R"(}, {"block": {"category": "Sand",
                                      "geometry": "Polygon", "operation": "Minus"}, "polygon": )" +
                                       Ring(200) +
                                       R"(}, {"block": {"category": "Sand", "geometry": "Polygon",
                                      "operation": "Plus"}, "polygon": )" +
                                       Ring(500) + "}"))},
        Accepted{"CapacityCountsEachGroupApart",
                 Doc(Group("Sand", Repeat(20, kSandBox)) + ", " +
                     Group("Rock", Repeat(20, R"({"block": {"category": "Rock", "geometry": "Box",
                                                            "operation": "Plus"}})")))},
        Accepted{"SecondGroupIsNotChecked", Doc(Group("Hint", Stroke(0)) + ", " + Group("Hint", Stroke(5)) + ", " +
                                                Group("Sand", "") + ", " + Group("Sand", Repeat(21, kSandBox)))},
        Accepted{"InactiveStrokeTakesNoIndex", Doc(Group("Hint", Stroke(1) + R"(, {"active": false}, )" + Stroke(0)))},
        Accepted{"StrokesInAnyTreeOrder", Doc(Group("Hint", Stroke(2) + ", " + Stroke(0) + ", " + Stroke(1)))},
        Accepted{"LineBlockInSand",
                 Doc(Group("Sand", R"({"block": {"category": "Sand", "geometry": "Line", "operation": "Plus"}})"))},
        Accepted{"ObstacleCounterClockwiseAfterTurningAndScaling",
                 Doc(Group("Obstacles", R"({"block": {"category": "Rigid", "geometry": "Box"}, "rotation": 200,
                                           "scale": [3, 0.25], "polygon": )" +
                                            kSquare + "}"))},
        Accepted{"DescentWithItsValues", Doc(Group("Blobs", kBlueBlob), kDescent)}),
    [](const ::testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

// Cuts a valid document at each length from 0 to one short of the whole. The last character closes
// the outermost object, so each of these prefixes is incomplete.
TEST(LevelFileTest, EveryTruncationIsRefusedWithAMessage) {
  const std::string text = Doc(Group("Sand", kSandBox) + ", " + Group("Hint", Stroke(0)) + ", " +
                               Group("Obstacles", R"({"block": {"category": "Rigid", "geometry": "Box"},
                                                      "polygon": )" +
                                                      kSquare + "}"));
  // Proves the whole text valid first; otherwise the refusals below could come from a mistake in
  // the document and not from the cut.
  ASSERT_TRUE(ParseLevel(text, kFile).ok());
  for (size_t n = 0; n < text.size(); ++n) {
    // The view points into text, so the remaining characters still follow it in memory. A parser
    // that ignored the view's length and read on would find a complete document and fail the
    // expectation below.
    LevelResult r = ParseLevel(std::string_view(text).substr(0, n), kFile);
    EXPECT_FALSE(r.ok()) << "prefix of " << n;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(r.error.rfind(std::string(kFile) + ": ", 0), 0u) << r.error;
  }
}

// The first group of a name is addressed by that name, a later one of the same name or an unnamed
// one by "tree/" and its index. Below a group only indices count, so the element names "a", "b"
// and "c" never appear in a path.
TEST(LevelFileTest, NodePathsNameGroupsAndIndexElements) {
  // The pointers below are used after more children have been added to the same parent, so
  // AddChild must not move nodes that already exist.
  LevelNode root;
  LevelNode* sand = root.AddChild("Sand");
  sand->AddChild("a");
  LevelNode* b = sand->AddChild("b");
  LevelNode* deep = b->AddChild("c");
  LevelNode* again = root.AddChild("Sand");
  LevelNode* unnamed = root.AddChild("");
  EXPECT_EQ(NodePath(root), "tree");
  EXPECT_EQ(NodePath(*sand), "Sand");
  EXPECT_EQ(NodePath(*b), "Sand/1");
  EXPECT_EQ(NodePath(*deep), "Sand/1/0");
  // This is the second "Sand"; calling it "Sand" too would make its path the same as that of the
  // first group.
  EXPECT_EQ(NodePath(*again), "tree/1");
  EXPECT_EQ(NodePath(*unnamed), "tree/2");
}

// An empty string means no complaint. The record has no tree in either call, so only the change of
// game type can cause the second result.
TEST(LevelFileTest, CheckLevelAcceptsARecordWithoutTree) {
  LevelData d;
  EXPECT_EQ(CheckLevel(d), "");
  d.gameType = GameType::Descent;
  EXPECT_NE(CheckLevel(d), "");  // a Descent level must need at least one blob
}

// Searches for both names instead of matching a prefix, so the wording around them may change. The
// asset path is spelt "Levels/" with a capital, while the folder made in the next test is
// "levels".
TEST(LevelFileTest, AMissingRecordNamesTheAssetPathAndTheFile) {
  platform::AssetStore store(test::MakeTempDir("levels-none"));
  LevelResult r = LoadLevelAsset(store, "Level_Missing");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("Levels/Level_Missing"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("Level_Missing.json"), std::string::npos) << r.error;
}

TEST(LevelFileTest, ARefusedAssetNamesItsFile) {
  fs::path root = test::MakeTempDir("levels-bad");
  // An ofstream does not create folders. Without this the open would fail silently and the load
  // would report a missing file instead of a refused one.
  fs::create_directories(root / "levels");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the store reads it.
  std::ofstream(root / "levels" / "Broken.json") << Doc(Group("Blobs", R"({"block": {"category": "Blob"}})"));
  platform::AssetStore store(root);
  LevelResult r = LoadLevelAsset(store, "Broken");
  EXPECT_FALSE(r.ok());
  // An asset's errors start with the full path of the file on disk, followed by the same kind of
  // place that ParseLevel reports for in-memory text.
  const std::string prefix = (root / "levels" / "Broken.json").string() + ": Blobs/0/block/geometry: ";
  EXPECT_EQ(r.error.substr(0, prefix.size()), prefix) << r.error;
}

// The shared level files: every one loads.
struct SharedLevel {
  const char* path;  // relative to the source tree
  GameType type;
};
void PrintTo(const SharedLevel& c, std::ostream* os) { *os << c.path; }

class SharedLevelTest : public ::testing::TestWithParam<SharedLevel> {};

TEST_P(SharedLevelTest, Loads) {
  // Two steps up from the fixtures folder, tests/fixtures, reach the source tree. SB_TEST_FIXTURES
  // must not end in a slash, because the first parent_path() would then strip only the slash.
  fs::path file = fs::path(SB_TEST_FIXTURES).parent_path().parent_path() / GetParam().path;
  LevelResult r = LoadLevelFile(file);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.level->gameType, GetParam().type);
  ASSERT_TRUE(r.level->initTemplate);
  // A file whose tree is present but empty would parse, so this makes sure there is something in
  // it.
  EXPECT_GT(r.level->initTemplate->ChildCount(), 0);
}

// No name generator is given, as the paths hold slashes and dots that a test name may not contain.
// The tests are numbered by position, so adding entries at the end keeps the existing names.
INSTANTIATE_TEST_SUITE_P(Files, SharedLevelTest,
                         ::testing::Values(SharedLevel{"content/levels/Level_0_R.json", GameType::Reach},
                                           SharedLevel{"tests/fixtures/levels/reach_basic.json", GameType::Reach},
                                           SharedLevel{"tests/fixtures/levels/fit_zones.json", GameType::Fit},
                                           SharedLevel{"tests/fixtures/levels/descent_shaft.json", GameType::Descent}));

// Keeps the first JSON block in docs/levels.md loadable, so a change to the format that breaks the
// documented example fails here. Later blocks are not read.
TEST(LevelFileTest, TheDocumentedExampleLoads) {
  fs::path doc = fs::path(SB_TEST_FIXTURES).parent_path().parent_path() / "docs" / "levels.md";
  std::ifstream in(doc);
  ASSERT_TRUE(in) << doc;
  std::stringstream all;
  all << in.rdbuf();
  const std::string md = all.str();
  // The newline belongs to the match, so adding its length moves start to the first character of
  // the JSON.
  const std::string open = "```json\n";
  size_t start = md.find(open);
  ASSERT_NE(start, std::string::npos);
  start += open.size();
  // Searching from start skips the opening fence, which would otherwise be found again. end is the
  // first character after the JSON, so end - start is its length.
  size_t end = md.find("```", start);
  ASSERT_NE(end, std::string::npos);
  LevelResult r = ParseLevel(md.substr(start, end - start), "docs/levels.md");
  EXPECT_TRUE(r.ok()) << r.error;
}

// The first level as authored: each blob sits in a pocket cut from the sand,
// the blue one above the pink one with sand between, and the hint's one
// stroke runs from the blue pocket into the pink one.
TEST(LevelFileTest, FirstLevelBlobsStartInPocketsJoinedByTheHintStroke) {
  fs::path file = fs::path(SB_TEST_FIXTURES).parent_path().parent_path() / "content/levels/Level_0_R.json";
  LevelResult r = LoadLevelFile(file);
  ASSERT_TRUE(r.ok()) << r.error;
  const LevelNode& root = *r.level->initTemplate;

  struct Circle {
    vec2 c;
    float radius;
  };
  std::vector<Circle> pockets;
  // A pocket is a circle that is subtracted from the sand; other sand elements are passed over.
  WalkGroup(root, "Sand", Cat::Sand, [&](const LevelNode& e) {
    if (e.buildingBlock->operation == Op::Minus && e.buildingBlock->geometry == Geo::Circle) {
      // Scale is the circle's diameter, so a scale of 1 gives a radius of 0.5. Only the element's
      // own scale is read here, not that of its group.
      pockets.push_back({e.LevelPosition(), e.localScale.x * 0.5f});
    }
  });
  std::vector<std::pair<ElementColor, Circle>> blobs;
  WalkGroup(root, "Blobs", Cat::Blob, [&](const LevelNode& e) {
    blobs.push_back({e.buildingBlock->color, {e.LevelPosition(), e.localScale.x * 0.5f}});
  });
  // The order matters below: the blobs are taken as the walk visits them, blue first and pink
  // second.
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[0].first, ElementColor::Blue);
  EXPECT_EQ(blobs[1].first, ElementColor::Pink);
  const Circle blue = blobs[0].second, pink = blobs[1].second;
  EXPECT_FLOAT_EQ(blue.radius, 0.5f);
  EXPECT_FLOAT_EQ(pink.radius, 0.5f);
  EXPECT_GT(blue.c.y, pink.c.y);

  // Returns the first pocket that holds the whole blob, not just its centre: the distance between
  // centres plus the blob's radius must stay below the pocket's radius. A blob of radius 0.5 that
  // sits 0.25 off centre needs a pocket larger than 0.75. The result points into pockets, which
  // must not grow while it is in use.
  auto pocketOf = [&](const Circle& b) -> const Circle* {
    for (const Circle& p : pockets) {
      if (Length(b.c - p.c) + b.radius < p.radius) return &p;
    }
    return nullptr;
  };
  const Circle* bluePocket = pocketOf(blue);
  const Circle* pinkPocket = pocketOf(pink);
  // Both pointers are dereferenced from here on. If both blobs sat in one pocket this would pass,
  // but the distance of 0 would then fail the next check.
  ASSERT_TRUE(bluePocket && pinkPocket);
  // Sand between the pockets: the blobs do not touch before the dig.
  EXPECT_GT(Length(bluePocket->c - pinkPocket->c), bluePocket->radius + pinkPocket->radius);

  std::vector<const LevelNode*> strokes;
  // nullopt asks for no category, since hint strokes carry no block. The stored pointers refer to
  // nodes of r.level, which outlives them.
  WalkGroup(root, "Hint", std::nullopt, [&](const LevelNode& e) { strokes.push_back(&e); });
  ASSERT_EQ(strokes.size(), 1u);
  const LevelNode& s = *strokes[0];
  // The record and the line are dereferenced without a check. This leans on the load having
  // refused a Hint element that lacks either, as StrokeWithoutRecord and StrokeWithoutLine demand
  // of ParseLevel.
  EXPECT_EQ(s.stroke->strokeIndex, 0);
  EXPECT_FLOAT_EQ(s.stroke->timeBeforeStroke, 0.5f);
  ASSERT_GE(s.line->size(), 3u);
  // Drops z, so the ends are compared with the pockets in the plane.
  vec2 first(s.line->front()), last(s.line->back());
  // Direction counts: the stroke must start in the blue pocket and end in the pink one, so the
  // same line reversed would fail.
  EXPECT_LT(Length(first - bluePocket->c), bluePocket->radius);
  EXPECT_LT(Length(last - pinkPocket->c), pinkPocket->radius);
}

}  // namespace
}  // namespace sb::level
