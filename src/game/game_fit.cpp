/*
 * Runs the Fit goal: zones come from the level record, are drawn as line copies, and each frame
 * the blobs' mass centres are tested against them. OnEnable fills zones and zonesColor before
 * DrawZones, since the outlines and both blob tests pair the two vectors by index. Update handles
 * the sounds first and then the win test, and hands a holding result to a timed routine. The
 * running flag keeps that routine single: it drops when the wait starts and rises again only if
 * the second test fails or the goal is enabled anew.
 */
#include "game/game_fit.h"

#include <cassert>

#include "game/game_manager.h"
#include "geometry/geometry_helper.h"
#include "level/level_manager.h"
#include "level/level_tree.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/engine.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "presentation/diaphragm.h"

namespace sb::game {
namespace {

void SetOutline(platform::LineRenderer& line, const std::vector<vec3>& points) {
  line.SetPositionCount(static_cast<int>(points.size()));
  line.SetPositions(points);
}

}  // namespace

void Game_Fit::Awake() {
  zones.clear();
  zonesColor.clear();
}

void Game_Fit::OnEnable() {
  // 1.
  const auto& data = level::LevelManager::data;
  if (data != nullptr && data->initTemplate != nullptr) {
    levelGOTrans = data->initTemplate;
    GenerateZonesFromGO();
    DrawZones();
  }
  // 2.
  blobs = physics::PhysicsManager::blobs;
  running = true;
  // Makes the next sound pass record only, whatever zoneFilled_ still holds from an earlier run.
  zonesSeen_ = false;
}

void Game_Fit::SoundFilledZones() {
  zoneFilled_.resize(zones.size(), 0);
  for (size_t j = 0; j < zones.size(); ++j) {
    bool filled = false;
    for (const physics::Blob* b : blobs) {
      if (b->color == zonesColor[j] && geometry::GeometryHelper::PointInPolygon(b->centerMass, zones[j])) {
        filled = true;
        break;
      }
    }
    // Sounds only on the change from empty to filled; a blob that stays inside keeps the flag at 1
    // and is silent. The test for an empty zone also keeps the division below from dividing by
    // zero.
    if (filled && zoneFilled_[j] == 0 && zonesSeen_ && !zones[j].empty()) {
      // Mean of the corners: (0,0), (2,0), (2,2) and (0,2) sum to (4,4), and dividing by 4 gives
      // (1,1).
      vec2 centre(0.0f);
      for (vec2 p : zones[j]) centre += p;
      engine().sounds().EmitAt(SoundCue::ZoneFilled, centre / static_cast<float>(zones[j].size()));
    }
    zoneFilled_[j] = filled ? 1 : 0;
  }
  zonesSeen_ = true;
}

void Game_Fit::GenerateZonesFromGO() {
  // 1.
  zones.clear();
  zonesColor.clear();
  if (levelGOTrans == nullptr) return;
  // 2. and 3.
  level::WalkGroup(*levelGOTrans, "Zones", level::BuildingBlock::Category::Zone, [this](const level::LevelNode& e) {
    switch (e.buildingBlock->geometry) {
      case level::BuildingBlock::Geometry::Composite:
        // Returning before either push keeps zones and zonesColor the same length; it skips this
        // node only.
        if (!e.composite || e.composite->empty()) return;
        zones.push_back((*e.composite)[0]);
        zonesColor.push_back(e.buildingBlock->color);
        break;
      case level::BuildingBlock::Geometry::Polygon: {
        if (!e.polygon) return;
        std::vector<vec2> zone;
        zone.reserve(e.polygon->size());
        for (vec2 p : *e.polygon) zone.push_back(e.ToLevel(p));
        zones.push_back(std::move(zone));
        zonesColor.push_back(e.buildingBlock->color);
        break;
      }
      default:
        break;
    }
  });
}

void Game_Fit::DrawZones() {
  // 1.
  zoneParentTrans = node().CreateChild("Zones");
  assert(lineRend != nullptr && "the Fit goal needs its outline template");
  if (lineRend == nullptr) return;
  platform::Scene& scene = node().scene();
  // 2.
  for (size_t i = 0; i < zones.size(); ++i) {
    platform::Node* copy = scene.Instantiate(*lineRend, zoneParentTrans);
    std::vector<vec3> points;
    points.reserve(zones[i].size());
    for (vec2 p : zones[i]) points.emplace_back(p.x, p.y, 0.0f);
    if (auto* line = copy->GetComponent<platform::LineRenderer>()) {
      line->material = zonesColor[i] != ElementColor::Blue ? lRMats[1] : lRMats[0];
      SetOutline(*line, points);
    }
    for (int c = 0; c < copy->ChildCount(); ++c) {
      auto* childLine = copy->Child(c)->GetComponent<platform::LineRenderer>();
      assert(childLine != nullptr && "every child of the outline template carries a line");
      if (childLine != nullptr) SetOutline(*childLine, points);
    }
  }
}

void Game_Fit::Update() {
  if (running) SoundFilledZones();
  if (!running || !CheckBlobsInZone()) return;
  // Lowered first, so that the frames during the wait neither run the sound pass nor start a
  // second routine.
  running = false;
  StartRoutine(platform::Routine().WaitSeconds(kFitConfirmationDelay).Then([this] {
    if (CheckBlobsInZone()) {
      if (diaphragm != nullptr) diaphragm->SetDiaphragmFit(zones);
      if (gameManager != nullptr) gameManager->Victory();
    } else {
      running = true;
    }
  }));
}

// The first coloured blob without a matching zone ends the check. With no coloured blob at all
// nothing is refused and the result is true, even without zones.
bool Game_Fit::CheckBlobsInZone() const {
  for (const physics::Blob* b : blobs) {
    if (b->color == ElementColor::Grey) continue;
    bool placed = false;
    for (size_t j = 0; j < zones.size() && !placed; ++j) {
      placed = geometry::GeometryHelper::PointInPolygon(b->centerMass, zones[j]) && b->color == zonesColor[j];
    }
    if (!placed) return false;
  }
  return true;
}

void Game_Fit::OnDisable() {
  if (zoneParentTrans != nullptr && !zoneParentTrans->destroyed()) node().scene().Destroy(zoneParentTrans);
  zoneParentTrans = nullptr;
}

}  // namespace sb::game
