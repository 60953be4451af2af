#include "terrain/terrain_scene.h"

#include <cmath>

#include "platform/gpu/gpu.h"
#include "platform/render/mesh.h"
#include "terrain/sdf_manager.h"
#include "terrain/sdf_read_write.h"
#include "terrain/terrain_textures.h"

namespace sb::terrain {
namespace {

using nlohmann::json;

class Reader {
 public:
  Reader(std::string_view file, std::string* error) : file_(file), error_(error) {}

  bool Fail(const std::string& key, const std::string& what) {
    if (error_) *error_ = std::string(file_) + ": terrain." + key + ": " + what;
    return false;
  }

  bool PositiveFloat(const json& obj, const char* key, float* out, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? Fail(key, "missing (a number greater than 0)") : true;
    if (!it->is_number()) return Fail(key, "expected a number greater than 0");
    float v = it->get<float>();
    if (!std::isfinite(v) || !(v > 0.0f)) return Fail(key, "expected a number greater than 0");
    *out = v;
    return true;
  }

  bool Int(const json& v, const std::string& key, int lo, int hi, int* out) {
    if (!v.is_number_integer()) {
      return Fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    long long n = v.get<long long>();
    if (n < lo || n > hi) {
      return Fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " +
                           std::to_string(n));
    }
    *out = static_cast<int>(n);
    return true;
  }

  bool Targets(const json& obj, const char* key, std::array<TargetSize, 2>* out) {
    auto it = obj.find(key);
    if (it == obj.end()) return Fail(key, "missing (two [width, height] pairs)");
    if (!it->is_array() || it->size() != 2) return Fail(key, "expected two [width, height] pairs");
    // More than one texel per world unit over the 8 x 16 and 8 x 64 quads.
    const int minHeight[2] = {17, 65};
    for (size_t k = 0; k < 2; ++k) {
      const json& pair = (*it)[k];
      std::string where = std::string(key) + "[" + std::to_string(k) + "]";
      if (!pair.is_array() || pair.size() != 2) return Fail(where, "expected [width, height]");
      TargetSize& t = (*out)[k];
      if (!Int(pair[0], where + "[0]", 9, 8192, &t.width)) return false;
      if (!Int(pair[1], where + "[1]", minHeight[k], 8192, &t.height)) return false;
    }
    return true;
  }

  bool Tile(const json& obj, const char* key, int* size, uint32_t* seed) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_object()) return Fail(key, "expected an object with \"size\" and \"seed\"");
    for (auto& [k, v] : it->items()) {
      if (k == "size") {
        if (!Int(v, std::string(key) + ".size", 16, 2048, size)) return false;
      } else if (k == "seed") {
        int s = 0;
        if (!Int(v, std::string(key) + ".seed", 0, 2147483647, &s)) return false;
        *seed = static_cast<uint32_t>(s);
      } else {
        return Fail(std::string(key) + "." + k, "unknown key");
      }
    }
    return true;
  }

 private:
  std::string_view file_;
  std::string* error_;
};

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
  Reader r(file, error);
  TerrainConfig c;
  if (!terrain.is_object()) {
    if (error) *error = std::string(file) + ": terrain: expected an object";
    return std::nullopt;
  }
  static const char* const kKeys[] = {"digRadius",   "range",   "diggingOn", "sandTargets",
                                      "rockTargets", "shaders", "sandTile",  "rockTile"};
  for (auto& [k, v] : terrain.items()) {
    bool known = false;
    for (const char* key : kKeys) known = known || k == key;
    if (!known) {
      r.Fail(k, "unknown key");
      return std::nullopt;
    }
  }
  if (!r.PositiveFloat(terrain, "digRadius", &c.digRadius, true)) return std::nullopt;
  if (!r.PositiveFloat(terrain, "range", &c.range, true)) return std::nullopt;
  if (auto it = terrain.find("diggingOn"); it != terrain.end()) {
    if (!it->is_boolean()) {
      r.Fail("diggingOn", "expected true or false");
      return std::nullopt;
    }
    c.diggingOn = it->get<bool>();
  }
  if (!r.Targets(terrain, "sandTargets", &c.sandTargets)) return std::nullopt;
  if (!r.Targets(terrain, "rockTargets", &c.rockTargets)) return std::nullopt;
  if (auto it = terrain.find("shaders"); it != terrain.end()) {
    if (!it->is_object()) {
      r.Fail("shaders", "expected an object of shader names");
      return std::nullopt;
    }
    for (auto& [k, v] : it->items()) {
      std::string* target = k == "init"         ? &c.initShader
                            : k == "dot"        ? &c.dotShader
                            : k == "segment"    ? &c.segmentShader
                            : k == "foreground" ? &c.foregroundShader
                                                : nullptr;
      if (target == nullptr) {
        r.Fail("shaders." + k, "unknown key");
        return std::nullopt;
      }
      if (!v.is_string() || v.get<std::string>().empty()) {
        r.Fail("shaders." + k, "expected a shader name");
        return std::nullopt;
      }
      *target = v.get<std::string>();
    }
  }
  if (!r.Tile(terrain, "sandTile", &c.sandTileSize, &c.sandTileSeed)) return std::nullopt;
  if (!r.Tile(terrain, "rockTile", &c.rockTileSize, &c.rockTileSeed)) return std::nullopt;
  return c;
}

std::optional<TerrainScene> BuildTerrain(platform::Engine& engine, const TerrainConfig& config, std::string* error) {
  platform::Gpu* gpu = engine.gpu();
  auto shader = [&](const std::string& name) -> std::shared_ptr<platform::Shader> {
    return gpu ? gpu->LoadShader(name) : nullptr;
  };
  auto material = [&](const std::string& shaderName, const char* name) {
    return std::make_shared<platform::Material>(shader(shaderName), name);
  };
  auto initSand = material(config.initShader, "initMat_Sand");
  auto initRock = material(config.initShader, "initMat_Rock");
  auto dot = material(config.dotShader, "updateMat_Dot");
  auto segment = material(config.segmentShader, "updateMat_Segment");
  auto mainMat = material(config.foregroundShader, "terrainForeground");

  std::array<std::shared_ptr<platform::RenderTarget>, 2> sandRTs, rockRTs;
  if (gpu) {
    for (auto* m : {&initSand, &dot, &segment, &mainMat}) {
      if (!(*m)->valid()) {
        if (error) {
          *error = engine.assets().Resolve("Shaders/" + (*m)->pass(0).name()).string() +
                   ": does not compile: " + (*m)->pass(0).log();
        }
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
    mainMat->SetTexture("_SandTex",
                        MakeTileTexture(config.sandTileSize, MakeSandTile(config.sandTileSize, config.sandTileSeed)));
    mainMat->SetTexture("_RockTex",
                        MakeTileTexture(config.rockTileSize, MakeRockTile(config.rockTileSize, config.rockTileSeed)));
  }

  platform::Scene& scene = engine.scene();
  TerrainScene out;
  out.quad = scene.CreateRoot("Terrain Quad");
  out.quad->AddComponent<platform::MeshFilter>()->mesh = UnitQuad();
  out.quad->AddComponent<platform::MeshRenderer>()->material = mainMat;

  // The manager and the store read their links when they wake, so they are
  // wired while their nodes are off.
  platform::Node* managerNode = scene.CreateRoot("SDF_Manager");
  managerNode->SetActive(false);
  platform::Node* storeNode = scene.CreateRoot("SDF_ReadWrite");
  storeNode->SetActive(false);
  out.manager = managerNode->AddComponent<SDF_Manager>();
  out.store = storeNode->AddComponent<SDF_ReadWrite>();

  out.manager->mainMat = mainMat;
  out.manager->quadTrans = out.quad;
  out.manager->digRadius = config.digRadius;
  out.manager->range = config.range;
  out.manager->sdfReadWrite = out.store;
  out.manager->diggingOn = config.diggingOn;
  out.manager->sand_RTs = sandRTs;
  out.manager->rock_RTs = rockRTs;

  out.store->sdfManager = out.manager;
  out.store->initMat_Sand = initSand;
  out.store->initMat_Rock = initRock;
  out.store->updateMats = {dot, segment};

  managerNode->SetActive(true);
  storeNode->SetActive(true);
  return out;
}

}  // namespace sb::terrain
