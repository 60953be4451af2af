/*
 * Builds the terrain and the small world that the physics tests run on, without a GPU.
 * TerrainField encodes distance fields into CPU textures and hands their storage to the terrain
 * store; World then adds the physics manager and its templates over that terrain. Tests fill the
 * fields, add elements to the level tree, call Reset to have bodies made from the tree, and only
 * then run frames. The ring helpers at the end measure the outlines of the resulting bodies.
 */
#include "physics_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "geometry/geometry_helper.h"
#include "level/level_manager.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "terrain/texel_encoding.h"

namespace sb::physics::testing {

uint32_t EncodeTexel(vec3 value, float range) { return terrain::EncodeTexel(value.x, value.y, value.z, range); }

// Distance is positive below the line and the gradient points down, where depth grows. With height
// -2, a point at y = -2.5 gives 0.5.
vec3 GroundBelow(float height, vec2 p) { return vec3(height - p.y, 0.0f, -1.0f); }

vec3 SolidBox(vec2 lo, vec2 hi, vec2 p) {
  // Exact signed distance of a box, positive inside, with the gradient of
  // the distance growing into the box.
  const vec2 c = (lo + hi) * 0.5f;
  const vec2 h = (hi - lo) * 0.5f;
  // Offset from the nearest side per axis: negative between the two sides, positive beyond them.
  // For the box (0, 0) to (2, 2), the point (3, 1) gives q = (1, -1) and the result (-1, -1, 0):
  // one unit outside, gradient pointing back to the box.
  const vec2 q = glm::abs(p - c) - h;
  const vec2 s(p.x < c.x ? -1.0f : 1.0f, p.y < c.y ? -1.0f : 1.0f);
  // One positive component guarantees len > 0 for the divisions below. A point exactly on the
  // border takes the inside path and gets distance 0.
  if (q.x > 0.0f || q.y > 0.0f) {
    const vec2 out = glm::max(q, vec2(0.0f));
    const float len = std::sqrt(out.x * out.x + out.y * out.y);
    return vec3(-len, -s.x * out.x / len, -s.y * out.y / len);
  }
  // Inside: the nearest side decides.
  if (q.x > q.y) return vec3(-q.x, -s.x, 0.0f);
  return vec3(-q.y, 0.0f, -s.y);
}

TerrainField::TerrainField(platform::Scene& scene, Options options) : options_(options) {
  quad = scene.CreateRoot("Terrain Quad");
  quad->localPosition = vec3(options.quadCenter, 0.0f);
  quad->localScale = vec3(options.quadScale, 1.0f);
  platform::Node* storeNode = scene.CreateRoot("SDF_ReadWrite");
  storeNode->SetActive(false);
  store = storeNode->AddComponent<terrain::SDF_ReadWrite>();
  store->quadTrans = quad;
  store->quadCenter = options.quadCenter;
  store->quadScale = options.quadScale;
  store->range = options.range;
  sand = std::make_shared<platform::CpuTexture>(options.width, options.height);
  rock = std::make_shared<platform::CpuTexture>(options.width, options.height);
  // Free space everywhere until the test fills a field.
  const uint32_t empty = EncodeTexel(vec3(-options.range, 0.0f, 0.0f), options.range);
  std::fill(sand->texels().begin(), sand->texels().end(), empty);
  std::fill(rock->texels().begin(), rock->texels().end(), empty);
  store->texCopySand = sand;
  store->texCopyRock = rock;
  // Raw pointers into the textures' storage. Fill and CarveSand write in place, so the store sees
  // their changes without another call; giving a texture new storage would leave these pointers
  // behind.
  store->dataSand = sand->texels().data();
  store->dataRock = rock->texels().data();
  store->texSandSizeX = store->texRockSizeX = options.width;
  store->texSandSizeY = store->texRockSizeY = options.height;
  store->initialized = true;
}

// Index 0 is the left or bottom texel, and the half step moves to its centre. With the defaults, i
// = 0 gives 8 * (0.5 / 256 - 0.5) = -3.984375.
vec2 TerrainField::TexelCentre(int i, int j) const {
  const vec2 c = options_.quadCenter;
  const vec2 s = options_.quadScale;
  return vec2(c.x + s.x * ((static_cast<float>(i) + 0.5f) / static_cast<float>(options_.width) - 0.5f),
              c.y + s.y * ((static_cast<float>(j) + 0.5f) / static_cast<float>(options_.height) - 0.5f));
}

// Rows are stored one after another from the bottom. Every texel is overwritten, so a carve has to
// come after the fill or it is lost.
void TerrainField::Fill(platform::CpuTexture& tex, const FieldFn& fn) {
  for (int j = 0; j < tex.height(); ++j) {
    for (int i = 0; i < tex.width(); ++i) {
      tex.texels()[static_cast<size_t>(i + j * tex.width())] = EncodeTexel(fn(TexelCentre(i, j)), options_.range);
    }
  }
}

void TerrainField::CarveSand(vec2 a, vec2 b, float radius) {
  for (int j = 0; j < sand->height(); ++j) {
    for (int i = 0; i < sand->width(); ++i) {
      // Negative inside the capsule, which in the field's convention means free space. The
      // gradient leads away from the capsule's axis, thus into the sand that remains.
      const vec3 s = geometry::GeometryHelper::sdgSegment(TexelCentre(i, j), a, b, radius);
      const uint32_t encoded = EncodeTexel(s, options_.range);
      uint32_t& stored = sand->texels()[static_cast<size_t>(i + j * sand->width())];
      // The low byte carries the distance, and comparing encoded values keeps the test at stored
      // precision. The whole texel is replaced, so a gradient stays paired with its own distance.
      if ((encoded & 0xFFu) < (stored & 0xFFu)) stored = encoded;
    }
  }
}

// The terrain is a member and is therefore complete before the manager is created here. A failed
// tuning load does not stop construction; the reason is kept for the test to check.
World::World(test::TestEngine& e, TerrainField::Options terrainOptions)
    : engine(e), terrain(e->scene(), terrainOptions) {
  std::string error;
  auto loaded = LoadPhysicsTuning(std::filesystem::path(SB_CONTENT_DIR) / "scene.json", &error);
  if (loaded) {
    tuning = *loaded;
  } else {
    tuningError = error;
  }
  platform::Scene& scene = e->scene();
  worldNode = scene.CreateRoot("Physics");
  manager = worldNode->AddComponent<PhysicsManager>();
  for (size_t s = 0; s < 5; ++s) {
    Blob* tmpl = CreateBlobTemplate(scene, "Blob " + std::string(kBlobTemplateNames[s]), tuning.blobTemplates[s]);
    // Put on the template so that the bodies made from it carry a recording view of their own.
    tmpl->node().AddComponent<RecordingBlobView>();
    manager->blobTemplate[s] = tmpl;
  }
  for (size_t s = 0; s < 2; ++s) {
    Rigid* tmpl = CreateRigidTemplate(scene, "Rigid " + std::string(kRigidTemplateNames[s]), tuning.rigidTemplates[s]);
    tmpl->node().AddComponent<RecordingRigidView>();
    manager->rigidTemplate[s] = tmpl;
    manager->obstacleTemplate[s] = scene.CreateTemplate("Obstacle display " + std::to_string(s));
  }
  root = std::make_shared<level::LevelNode>();
  root->name = "Level";
}

// The level record is static and would otherwise carry this test's tree into the next one.
World::~World() { level::LevelManager::data.reset(); }

level::LevelNode* World::Group(const std::string& name) {
  for (int i = 0; i < root->ChildCount(); ++i) {
    if (root->Child(i)->name == name) return root->Child(i);
  }
  return root->AddChild(name);
}

level::LevelNode* World::AddBlob(ElementColor color, vec2 position, float diameter) {
  level::LevelNode* e = Group("Blobs")->AddChild("blob");
  e->buildingBlock = level::BuildingBlock{level::BuildingBlock::Category::Blob, level::BuildingBlock::Geometry::Circle,
                                          level::BuildingBlock::Operation::Plus, color};
  e->localPosition = vec3(position, 0.0f);
  e->localScale = vec3(diameter, diameter, 1.0f);
  return e;
}

level::LevelNode* World::AddRigid(level::BuildingBlock::Geometry geometry, vec2 position, vec2 size,
                                  float angleDegrees) {
  level::LevelNode* e = Group("Rigids")->AddChild("rigid");
  e->buildingBlock = level::BuildingBlock{level::BuildingBlock::Category::Rigid, geometry,
                                          level::BuildingBlock::Operation::Plus, ElementColor::Blue};
  e->localPosition = vec3(position, 0.0f);
  e->localRotation = RotationZ(angleDegrees);
  e->localScale = vec3(size, 1.0f);
  return e;
}

level::LevelNode* World::AddBoxObstacle(vec2 position, vec2 size, float angleDegrees) {
  level::LevelNode* e = Group("Obstacles")->AddChild("obstacle");
  e->buildingBlock = level::BuildingBlock{level::BuildingBlock::Category::Rigid, level::BuildingBlock::Geometry::Box,
                                          level::BuildingBlock::Operation::Plus, ElementColor::Blue};
  e->localPosition = vec3(position, 0.0f);
  e->localRotation = RotationZ(angleDegrees);
  e->localScale = vec3(size, 1.0f);
  e->polygon = std::vector<vec2>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  return e;
}

// The record must be published before the manager resets, since that is where it picks up the
// tree. Elements added later have no body until the next call.
void World::Reset() {
  auto data = std::make_shared<level::LevelData>();
  data->gameType = gameType;
  data->initTemplate = root;
  level::LevelManager::data = data;
  manager->Reset();
}

void BuildRestingScene(World& w, int settleFrames) {
  w.terrain.FillSand([](vec2 p) { return GroundBelow(-2.0f, p); });
  // A shallow basin dug into the ground, as a player's strokes would.
  w.terrain.CarveSand({-1.5f, -2.0f}, {1.5f, -2.0f}, 0.5f);
  w.AddBoxObstacle({-2.4f, -1.6f}, {0.6f, 0.8f});
  w.AddBoxObstacle({2.4f, -1.6f}, {0.6f, 0.8f});
  w.AddBoxObstacle({-1.0f, 3.5f}, {0.8f, 0.3f}, 20.0f);
  w.AddBoxObstacle({1.2f, 3.0f}, {0.8f, 0.3f}, -15.0f);
  const ElementColor colours[] = {ElementColor::Grey, ElementColor::Orange};
  // Two rows of five: k = 7 lands at x = 0, y = 0.1. Spacings of 1.0 and 1.1 exceed the diameter
  // of 0.9, so the blobs start clear of each other, and the odd row length puts different colours
  // above one another.
  for (int k = 0; k < 10; ++k) {
    const float x = -2.0f + 1.0f * static_cast<float>(k % 5);
    const float y = -1.0f + 1.1f * static_cast<float>(k / 5);
    w.AddBlob(colours[k % 2], {x, y}, 0.9f);
  }
  w.AddRigid(level::BuildingBlock::Geometry::Box, {-1.5f, 1.8f}, {0.8f, 0.5f}, 10.0f);
  w.AddRigid(level::BuildingBlock::Geometry::Box, {0.0f, 1.9f}, {0.6f, 0.6f}, 0.0f);
  w.AddRigid(level::BuildingBlock::Geometry::Box, {1.5f, 1.8f}, {1.0f, 0.4f}, -10.0f);
  w.Reset();
  w.Frames(settleFrames);
}

// Takes the smallest distance to a side: (0.5, 0.25) in the unit square gives 0.25. An empty ring
// contains nothing and leaves early, so the large start value is not returned.
float DepthInside(vec2 p, const std::vector<vec2>& ring) {
  if (!geometry::GeometryHelper::PointInPolygon(p, ring)) return 0.0f;
  float best = 1e30f;
  for (size_t i = 0; i < ring.size(); ++i) {
    const vec2 c = geometry::GeometryHelper::GetClosestPointOnEdge(p, ring[i], ring[(i + 1) % ring.size()]);
    best = std::min(best, glm::length(p - c));
  }
  return best;
}

// Sums the cross products of neighbouring vertices, with the last joined to the first. The
// counter-clockwise unit square adds 0 + 1 + 1 + 0 = 2, halved to 1; reversing the order flips the
// sign.
float RingArea(const std::vector<vec2>& ring) {
  float a = 0.0f;
  for (size_t i = 0; i < ring.size(); ++i) {
    const vec2 p = ring[i];
    const vec2 q = ring[(i + 1) % ring.size()];
    a += p.x * q.y - p.y * q.x;
  }
  return a * 0.5f;
}

bool HasNonFinite(const std::vector<vec2>& ring) {
  for (const vec2& p : ring) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
  }
  return false;
}

}  // namespace sb::physics::testing
