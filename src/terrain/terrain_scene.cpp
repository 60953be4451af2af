/*
 * Turns the terrain settings into checked values and builds the scene objects that use them.
 * ParseTerrainConfig starts from the defaults in TerrainConfig, overwrites what the JSON gives and
 * yields a config only if no read failed. BuildTerrain then works in two stages: it makes
 * materials, targets and tile textures, where it can still fail, and only afterwards creates nodes
 * and links their components. The manager and the store point at each other, so both exist before
 * either is wired, and both are wired before either is switched on.
 */
#include "terrain/terrain_scene.h"

#include <cmath>

#include "platform/gpu/gpu.h"
#include "platform/io/json_fields.h"
#include "platform/render/mesh.h"
#include "terrain/foreground_cells.h"
#include "terrain/sdf_manager.h"
#include "terrain/sdf_read_write.h"
#include "terrain/terrain_textures.h"

namespace sb::terrain {
namespace {

using nlohmann::json;

using platform::JsonSection;
using platform::NumberRange;

// The two target sizes of a field: [[width, height], [width, height]] for the
// 8 x 16 and the 8 x 64 quads, with more than one texel per world unit.
void ReadTargets(JsonSection& terrain, const char* key, std::array<TargetSize, 2>* out) {
  platform::JsonFields& fields = terrain.fields();
  const json* v = terrain.Get(key);
  // Leaves the caller's sizes as they were when there is no value to read.
  if (v == nullptr) return;
  if (!v->is_array() || v->size() != 2) {
    fields.Fail(terrain.Path(key), "expected two [width, height] pairs, found " + platform::DescribeJson(*v));
    return;
  }
  // One more than the quad heights of 16 and 64 world units, which keeps the density above one
  // texel per unit; the minimum width of 9 does the same for the 8 unit width.
  const int minHeight[2] = {17, 65};
  for (size_t k = 0; k < 2; ++k) {
    const json& pair = (*v)[k];
    const std::string where = terrain.Path(key) + "[" + std::to_string(k) + "]";
    if (!pair.is_array() || pair.size() != 2) {
      fields.Fail(where, "expected [width, height], found " + platform::DescribeJson(pair));
      return;
    }
    (*out)[k].width = fields.Integer(&pair[0], where + "[0]", 9, 8192);
    (*out)[k].height = fields.Integer(&pair[1], where + "[1]", minHeight[k], 8192);
  }
}

// An optional tile: {"size": texels, "seed": n}, each optional.
void ReadTile(JsonSection& terrain, const char* key, int* size, uint32_t* seed) {
  JsonSection tile = terrain.OptionalSection(key);
  // Testing for the key first keeps the default already held in *size when the key is absent; the
  // seed works the same way.
  if (tile.Has("size")) *size = tile.Integer("size", 16, 2048);
  // The upper bound is the largest signed 32-bit value and the lower is 0, so the cast to unsigned
  // changes no accepted seed.
  if (tile.Has("seed")) *seed = static_cast<uint32_t>(tile.Integer("seed", 0, 2147483647));
  tile.RejectUnknown();
}

// The corners lie at plus and minus 0.5 around the origin, so a node's scale is directly the drawn
// size: scaled by 8 and 16, the quad spans -4 to 4 and -8 to 8. The UVs run from 0 at the lower
// left to 1 at the upper right.
std::shared_ptr<platform::Mesh> UnitQuad() {
  auto mesh = std::make_shared<platform::Mesh>();
  mesh->SetVertices({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}});
  mesh->SetNormals(std::vector<vec3>(4, vec3(0.0f, 0.0f, -1.0f)));
  mesh->SetUVs({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

}  // namespace

std::optional<TerrainConfig> ParseTerrainConfig(const json& terrain, std::string_view file, std::string* error) {
  platform::JsonFields fields(std::string(file), error);
  if (!terrain.is_object()) {
    fields.Fail("terrain", "expected an object, found " + platform::DescribeJson(terrain));
    return std::nullopt;
  }
  JsonSection t(fields, &terrain, "terrain");
  TerrainConfig c;
  c.digRadius = t.Number("digRadius", NumberRange::Positive());
  c.range = t.Number("range", NumberRange::Positive());
  if (t.Has("diggingOn")) c.diggingOn = t.Bool("diggingOn");
  ReadTargets(t, "sandTargets", &c.sandTargets);
  ReadTargets(t, "rockTargets", &c.rockTargets);
  JsonSection shaders = t.OptionalSection("shaders");
  // Each key is paired with a pointer to the config string it fills, so an absent key leaves that
  // shader's default name in place.
  for (auto [key, name] :
       {std::pair{"init", &c.initShader}, std::pair{"dot", &c.dotShader}, std::pair{"segment", &c.segmentShader},
        std::pair{"foreground", &c.foregroundShader}, std::pair{"interior", &c.interiorShader}}) {
    if (!shaders.Has(key)) continue;
    *name = shaders.Text(key);
    // The ok() test keeps an earlier failure from being followed by a second complaint about a
    // name that may be empty only because its read failed.
    if (fields.ok() && name->empty()) fields.Fail(shaders.Path(key), "expected a shader name, found \"\"");
  }
  shaders.RejectUnknown();
  ReadTile(t, "sandTile", &c.sandTileSize, &c.sandTileSeed);
  ReadTile(t, "rockTile", &c.rockTileSize, &c.rockTileSeed);
  t.RejectUnknown();
  // The reads above do not stop at a failure, so this one test decides for all of them, and a
  // partly filled config is dropped.
  if (!fields.ok()) return std::nullopt;
  return c;
}

std::optional<TerrainScene> BuildTerrain(platform::Engine& engine, const TerrainConfig& config, std::string* error) {
  platform::Gpu* gpu = engine.gpu();
  auto shader = [&](const std::string& name) -> std::shared_ptr<platform::Shader> {
    // Without a GPU the materials get a null shader, and the block below that checks shaders and
    // makes targets and textures is skipped.
    return gpu ? gpu->LoadShader(name) : nullptr;
  };
  auto material = [&](const std::string& shaderName, const char* name) {
    return std::make_shared<platform::Material>(shader(shaderName), name);
  };
  // Sand and rock share the init shader but get a material each, so the parameters set for one
  // field do not overwrite those of the other.
  auto initSand = material(config.initShader, "initMat_Sand");
  auto initRock = material(config.initShader, "initMat_Rock");
  auto dot = material(config.dotShader, "updateMat_Dot");
  auto segment = material(config.segmentShader, "updateMat_Segment");
  auto mainMat = material(config.foregroundShader, "terrainForeground");
  auto interiorMat = material(config.interiorShader, "terrainInterior");

  std::array<std::shared_ptr<platform::RenderTarget>, 2> sandRTs, rockRTs;
  if (gpu) {
    // initRock is not in this list because it is built from the same shader name as initSand.
    for (auto* m : {&initSand, &dot, &segment, &mainMat, &interiorMat}) {
      if (!(*m)->valid()) {
        if (error) {
          *error = engine.assets().Resolve("Shaders/" + (*m)->pass(0).name()).string() +
                   ": does not compile: " + (*m)->pass(0).log();
        }
        // This return and the one for oversized targets come before any node is created, so a
        // failed build adds nothing to the scene.
        return std::nullopt;
      }
    }
    const int maxSize = gpu->caps().maxTextureSize;
    const char* names[2] = {"sand", "rock"};
    const std::array<TargetSize, 2>* sizes[2] = {&config.sandTargets, &config.rockTargets};
    std::array<std::shared_ptr<platform::RenderTarget>, 2>* out[2] = {&sandRTs, &rockRTs};
    for (int f = 0; f < 2; ++f) {
      for (size_t k = 0; k < 2; ++k) {
        TargetSize s = (*sizes[f])[k];
        std::string rtName = std::string(names[f]) + "_RT" + std::to_string(k);
        // Either side alone can rule a target out: 256 x 2048 is refused on a GPU limited to 1024
        // although its width fits.
        if (s.width > maxSize || s.height > maxSize) {
          if (error) {
            *error = "terrain." + std::string(names[f]) + "Targets[" + std::to_string(k) +
                     "]: " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                     " is larger than this GPU's largest texture (" + std::to_string(maxSize) + ")";
          }
          return std::nullopt;
        }
        (*out[f])[k] = std::make_shared<platform::RenderTarget>(s.width, s.height, rtName);
      }
    }
    auto sandTile = MakeTileTexture(config.sandTileSize, MakeSandTile(config.sandTileSize, config.sandTileSeed));
    auto rockTile = MakeTileTexture(config.rockTileSize, MakeRockTile(config.rockTileSize, config.rockTileSeed));
    for (auto* m : {&mainMat, &interiorMat}) {
      (*m)->SetTexture("_SandTex", sandTile);
      (*m)->SetTexture("_RockTex", rockTile);
    }
  }

  platform::Scene& scene = engine.scene();
  TerrainScene out;
  out.quad = scene.CreateRoot("Terrain Quad");
  std::shared_ptr<platform::Mesh> wholeQuad = UnitQuad();
  auto* quadFilter = out.quad->AddComponent<platform::MeshFilter>();
  // The filter and the cells component share this mesh. The cells keep their own reference to it,
  // so the whole quad stays available even if the filter is given another mesh.
  quadFilter->mesh = wholeQuad;
  out.quad->AddComponent<platform::MeshRenderer>()->material = mainMat;
  platform::Node* interior = out.quad->CreateChild("Terrain Interior");
  // This filter gets no mesh here and its node is switched off below, so the interior draws
  // nothing until it is given cells and activated.
  interior->AddComponent<platform::MeshFilter>();
  interior->AddComponent<platform::MeshRenderer>()->material = interiorMat;
  interior->SetActive(false);
  out.cells = out.quad->AddComponent<ForegroundCells>();
  out.cells->quadFilter = quadFilter;
  out.cells->wholeQuad = wholeQuad;
  out.cells->interiorNode = interior;

  // The manager and the store read their links when they wake, so they are
  // wired while their nodes are off.
  platform::Node* managerNode = scene.CreateRoot("SDF_Manager");
  managerNode->SetActive(false);
  platform::Node* storeNode = scene.CreateRoot("SDF_ReadWrite");
  storeNode->SetActive(false);
  out.manager = managerNode->AddComponent<SDF_Manager>();
  out.store = storeNode->AddComponent<SDF_ReadWrite>();

  out.manager->mainMat = mainMat;
  out.manager->interiorMat = interiorMat;
  out.manager->quadTrans = out.quad;
  out.manager->digRadius = config.digRadius;
  out.manager->range = config.range;
  out.manager->sdfReadWrite = out.store;
  out.manager->diggingOn = config.diggingOn;
  // These arrays hold null pointers when there is no GPU, since the targets are made only in the
  // GPU block.
  out.manager->sand_RTs = sandRTs;
  out.manager->rock_RTs = rockRTs;

  out.store->sdfManager = out.manager;
  out.store->initMat_Sand = initSand;
  out.store->initMat_Rock = initRock;
  // The order matters to code that picks by index: entry 0 is the dot material and entry 1 the
  // segment material.
  out.store->updateMats = {dot, segment};
  out.store->foregroundCells = out.cells;

  // The manager wakes before the store, and by now the links in both directions are set, so
  // neither finds a null partner.
  managerNode->SetActive(true);
  storeNode->SetActive(true);
  return out;
}

}  // namespace sb::terrain
