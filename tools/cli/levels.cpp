/*
 * Turns level trees into stroke lists and element counts, and prints the catalogue from them.
 * Everything is gathered by walking a named group of the tree with a callback; the game type
 * decides whether the strokes come from the solution or the hint. The listing loads each named
 * level, extracts its strokes once to learn whether they are well formed, and only then counts,
 * because the counting drops the stroke error.
 */
#include "cli/levels.h"

#include <algorithm>

#include "level/level_file.h"
#include "level/level_manager.h"
#include "level/level_tree.h"
#include "platform/io/asset_store.h"

namespace sb::tools {
namespace {

using Category = level::BuildingBlock::Category;
using Geometry = level::BuildingBlock::Geometry;

bool MakesBlob(ElementColor c) {
  return c == ElementColor::Blue || c == ElementColor::Pink || c == ElementColor::Grey || c == ElementColor::Orange ||
         c == ElementColor::FrozenBlue;
}

bool BoxOrCircle(const level::LevelNode& n) {
  return n.buildingBlock->geometry == Geometry::Box || n.buildingBlock->geometry == Geometry::Circle;
}

// The walk already selects by group and category; `takes` narrows that further. It is a plain
// function pointer, so a lambda passed here cannot capture anything.
int Count(const level::LevelNode& root, const char* group, Category category, bool (*takes)(const level::LevelNode&)) {
  int n = 0;
  level::WalkGroup(root, group, category, [&](const level::LevelNode& e) { n += takes(e) ? 1 : 0; });
  return n;
}

// The solution of a Descent level: the active children of "Solution", each a
// line and a StrokeData, in strokeIndex order.
std::vector<TracedStroke> SolutionStrokes(const level::LevelNode& root, std::string* error) {
  // Each stroke is kept with its strokeIndex, so the order of the children in the tree does not
  // matter.
  std::vector<std::pair<int, TracedStroke>> found;
  std::string problem;
  int child = 0;
  level::WalkGroup(root, "Solution", std::nullopt, [&](const level::LevelNode& e) {
    const std::string place = "Solution/" + std::to_string(child++) + " ('" + e.name + "')";
    // Only the first problem is reported. The child number above is advanced before this return,
    // so it counts every child visited, good or bad.
    if (!problem.empty()) return;
    if (!e.line || !e.stroke) {
      problem = place + ": a solution stroke needs a line and a stroke record";
    } else if (e.line->size() < 2) {
      problem = place + ": a solution stroke needs at least 2 points";
    } else {
      TracedStroke s;
      s.delay = e.stroke->timeBeforeStroke;
      for (const vec3& p : *e.line) s.points.emplace_back(p.x, p.y);
      found.emplace_back(e.stroke->strokeIndex, std::move(s));
    }
  });
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Once sorted, position i must hold index i, which catches gaps, duplicates and a wrong start in
  // one pass: 0, 1, 1 fails at i = 2, and 0, 2 fails at i = 1. An empty group passes and yields no
  // strokes and no error.
  for (size_t i = 0; problem.empty() && i < found.size(); ++i) {
    if (found[i].first != static_cast<int>(i)) {
      problem = "Solution: strokeIndex values must be 0 to " + std::to_string(found.size() - 1) + ", each once";
    }
  }
  // *error is written only on failure, so a caller that tests the message must pass in an empty
  // string.
  if (!problem.empty()) {
    *error = problem;
    return {};
  }
  std::vector<TracedStroke> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

// The hint as the hint data reads it: every active child of "Hint" (the
// loader has checked their lines, records and indices).
std::vector<TracedStroke> HintStrokes(const level::LevelNode& root) {
  std::vector<std::pair<int, TracedStroke>> found;
  level::WalkGroup(root, "Hint", std::nullopt, [&](const level::LevelNode& e) {
    if (!e.line || !e.stroke) return;
    TracedStroke s;
    s.delay = e.stroke->timeBeforeStroke;
    for (const vec3& p : *e.line) s.points.emplace_back(p.x, p.y);
    found.emplace_back(e.stroke->strokeIndex, std::move(s));
  });
  // Sorting by strokeIndex gives the play order. Unlike for a solution, the indices are not
  // checked again here.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TracedStroke> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

}  // namespace

std::vector<std::string> CatalogueNames() {
  level::LevelManager catalogue;
  catalogue.Awake();  // fills the names
  return catalogue.levelName;
}

std::vector<TracedStroke> TracedStrokes(const level::LevelData& level, std::string* error) {
  // A level without a tree has no strokes, and this is not an error: the listing shows such an
  // entry with all counts at 0.
  if (!level.initTemplate) return {};
  if (level.gameType == GameType::Descent) return SolutionStrokes(*level.initTemplate, error);
  return HintStrokes(*level.initTemplate);
}

LevelCounts CountLevel(const level::LevelData& level) {
  LevelCounts c;
  if (!level.initTemplate) return c;
  const level::LevelNode& root = *level.initTemplate;
  c.blobs =
      Count(root, "Blobs", Category::Blob, [](const level::LevelNode& e) { return MakesBlob(e.buildingBlock->color); });
  c.rigids = Count(root, "Rigids", Category::Rigid, BoxOrCircle);
  c.obstacles = Count(root, "Obstacles", Category::Rigid, BoxOrCircle);
  // A polygon zone counts as soon as it has an outline; a composite one must also have a non-empty
  // list.
  c.zones = Count(root, "Zones", Category::Zone, [](const level::LevelNode& e) {
    return (e.buildingBlock->geometry == Geometry::Polygon && e.polygon) ||
           (e.buildingBlock->geometry == Geometry::Composite && e.composite && !e.composite->empty());
  });
  // A malformed solution counts as 0 strokes here, the same as none at all. A caller that must
  // tell the two apart has to call TracedStrokes itself first, as ListLevels does.
  std::string ignored;
  c.strokes = static_cast<int>(TracedStrokes(level, &ignored).size());
  return c;
}

// The object is put together by hand because dump() without an indent puts no spaces after
// separators. Keys go through dump() as well, so they are quoted and escaped. Nested values keep
// the compact form; an empty object gives {}.
std::string JsonLine(const nlohmann::ordered_json& object) {
  std::string out = "{";
  bool first = true;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!first) out += ", ";
    first = false;
    out += nlohmann::ordered_json(it.key()).dump() + ": " + it.value().dump();
  }
  return out + "}";
}

int ListLevels(const CliArgs& args, std::ostream& out) {
  const platform::AssetStore store(args.contentDir.empty() ? platform::AssetStore::DefaultRoot()
                                                           : std::filesystem::path(args.contentDir));
  const std::vector<std::string> names = CatalogueNames();
  int status = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    nlohmann::ordered_json line;
    line["index"] = i;
    line["name"] = names[i];
    level::LevelResult record = level::LoadLevelAsset(store, names[i]);
    std::string strokeError;
    // Called only for its message; the strokes are dropped and counted again in CountLevel.
    if (record.ok()) TracedStrokes(*record.level, &strokeError);
    if (!record.ok() || !strokeError.empty()) {
      // The load error comes first, since the strokes are looked at only when the level was
      // loaded. One bad entry sets the status to 1 for good, but the remaining entries are still
      // listed.
      line["error"] = record.ok() ? strokeError : record.error;
      status = 1;
    } else {
      const LevelCounts c = CountLevel(*record.level);
      line["type"] = std::string(ToString(record.level->gameType));
      line["blobs"] = c.blobs;
      line["rigids"] = c.rigids;
      line["obstacles"] = c.obstacles;
      line["zones"] = c.zones;
      line["strokes"] = c.strokes;
    }
    out << JsonLine(line) << "\n";
  }
  out.flush();
  return status;
}

}  // namespace sb::tools
