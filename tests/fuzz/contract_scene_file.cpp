// The loaders of the scene file's keys (content/scene.json). Each one is
// given the whole parsed file and either refuses with "<file>: ..." or gives
// values within the ranges its header documents. A new loader is one line
// in kLoaders and one check of its values.

#include <nlohmann/json.hpp>

#include "app/scene_config.h"
#include "fuzz/contract_util.h"
#include "fuzz/contracts.h"
#include "physics/tuning.h"
#include "presentation/presentation_config.h"
#include "terrain/terrain_scene.h"

namespace sb::fuzz {
namespace {

using nlohmann::json;

// Handed to the loaders as the file name and expected at the start of their refusals, so both
// sides have to use this one constant.
constexpr std::string_view kFile = "scene.json";

// With `open` set, 1 itself is refused: 1.0 passes as a friction factor but not as a damping.
bool InUnit(float v, bool open = false) { return Finite(v) && v >= 0.0f && (open ? v < 1.0f : v <= 1.0f); }
bool Positive(float v) { return Finite(v) && v > 0.0f; }
bool Within(float v, float lo, float hi) { return Finite(v) && v >= lo && v <= hi; }
bool Color(vec4 c) { return InUnit(c.r) && InUnit(c.g) && InUnit(c.b) && InUnit(c.a); }

// An accepted whole number reads as the number written, when it is written
// at `at` (JSON pointer): a large unsigned number must not wrap around.
void RequireWritten(const json& scene, const char* at, int64_t got) {
  // `got` is 64 bits wide so that a value the loader narrowed can be compared with the full number
  // in the file: 4294967297 squeezed into 32 bits arrives as 1 and is caught.
  const json::json_pointer pointer(at);
  // Nothing was written there to compare with; the value the loader chose instead is covered by
  // its range check.
  if (!scene.contains(pointer)) return;
  const json& v = scene.at(pointer);
  // Has to be asked first, because nlohmann's is_number_integer is also true for unsigned numbers,
  // and reading a large one as int64_t would wrap. A number written with a fraction, such as 8.0,
  // enters neither branch.
  if (v.is_number_unsigned()) {
    // Without the sign test, a `got` of -1 would turn into 18446744073709551615 in the cast and
    // match that number in the file.
    Require(got >= 0 && uint64_t(got) == v.get<uint64_t>(), std::string(at) + ": a whole number read as another");
  } else if (v.is_number_integer()) {
    Require(got == v.get<int64_t>(), std::string(at) + ": a whole number read as another");
  }
}

// "blobTemplates" and "rigidTemplates" (physics/tuning.h).
bool LoadPhysicsTuning(const json& scene, std::string* error) {
  const auto t = physics::ParsePhysicsTuning(scene, std::string(kFile), error);
  if (!t) return false;
  for (const physics::BlobTuning& b : t->blobTemplates) {
    Require(Finite(b.gravity), "blob template: gravity is not finite");
    // Only the damping must stay below 1; the other factors may reach it.
    Require(InUnit(b.velocityDamping, true) && InUnit(b.bouncingFactor) && InUnit(b.frictionFactor) &&
                InUnit(b.k_surf) && InUnit(b.k_dist),
            "blob template: a factor outside [0, 1]");
    Require(Positive(b.overPressure), "blob template: overPressure is not a positive finite number");
    Require(b.nbSolverIter >= 0 && b.nbSolverIter <= 200, "blob template: nbSolverIter out of range");
    const int32_t state = static_cast<int32_t>(b.state);
    Require(state == 0 || state == 1, "blob template: state out of range");
  }
  // Names and templates are paired by slot, so the order of kBlobTemplateNames decides which key
  // each tuning is compared with.
  for (size_t slot = 0; slot < physics::kBlobTemplateNames.size(); ++slot) {
    const std::string at = "/blobTemplates/" + std::string(physics::kBlobTemplateNames[slot]);
    RequireWritten(scene, (at + "/nbSolverIter").c_str(), t->blobTemplates[slot].nbSolverIter);
    RequireWritten(scene, (at + "/state").c_str(), static_cast<int32_t>(t->blobTemplates[slot].state));
  }
  // Slot 0 is the box and slot 1 the circle. The circle's nbPoints is not compared with the file;
  // it is held to the size of its outline below.
  RequireWritten(scene, "/rigidTemplates/Box/nbSolverIter", t->rigidTemplates[0].nbSolverIter);
  RequireWritten(scene, "/rigidTemplates/Box/nbPoints", t->rigidTemplates[0].nbPoints);
  RequireWritten(scene, "/rigidTemplates/Circle/nbSolverIter", t->rigidTemplates[1].nbSolverIter);
  for (size_t slot = 0; slot < t->rigidTemplates.size(); ++slot) {
    const physics::RigidTuning& r = t->rigidTemplates[slot];
    Require(Finite(r.gravity), "rigid template: gravity is not finite");
    Require(InUnit(r.linearVelocityDamping, true) && InUnit(r.angularVelocityDamping, true) &&
                InUnit(r.frictDynCoeff) && InUnit(r.restitutionCoeff),
            "rigid template: a factor outside [0, 1]");
    Require(Positive(r.angularVelocityMax) && Positive(r.velocityMax),
            "rigid template: a velocity limit is not a positive finite number");
    // A rigid template needs at least one iteration, while a blob template may have 0.
    Require(r.nbSolverIter >= 1 && r.nbSolverIter <= 200, "rigid template: nbSolverIter out of range");
    if (slot == 0) {
      // A box carries only a number of points and no outline. The circle is the opposite case: its
      // outline is stored and nbPoints must equal its length.
      Require(r.nbPoints >= 4 && r.nbPoints <= 1000 && r.objSpPos.empty(), "rigid template: a bad box");
    } else {
      Require(r.objSpPos.size() >= 3 && r.nbPoints == int32_t(r.objSpPos.size()), "rigid template: a bad circle");
      for (vec2 p : r.objSpPos) Require(Finite(p), "rigid template: an outline point is not finite");
      // Comes after the finite test of each point, so the area is computed from usable numbers. A
      // zero area, as from three points on one line, is refused as well.
      Require(SignedArea2(r.objSpPos) > 0.0, "rigid template: the outline is not counter-clockwise");
    }
  }
  return true;
}

// "terrain" (terrain/terrain_scene.h).
bool LoadTerrainConfig(const json& scene, std::string* error) {
  static const json kAbsent;
  // This loader gets its own section instead of the whole file. Both tests are needed before the
  // lookup: the file may be an array or a plain number, and operator[] on a const json object must
  // not be used with a key that is absent. The static null value stands for a missing section and
  // gives the reference something to bind to.
  const json& terrain = scene.is_object() && scene.contains("terrain") ? scene["terrain"] : kAbsent;
  const auto c = terrain::ParseTerrainConfig(terrain, kFile, error);
  if (!c) return false;
  Require(Positive(c->digRadius) && Positive(c->range), "terrain: digRadius or range is not a positive finite number");
  // The least height depends on the position in the pair and is the same for sand and rock: 9 by
  // 17 is accepted as the first target and refused as the second, which needs a height of 65.
  const int minHeight[2] = {17, 65};
  for (const auto* targets : {&c->sandTargets, &c->rockTargets}) {
    for (size_t k = 0; k < 2; ++k) {
      const terrain::TargetSize s = (*targets)[k];
      Require(s.width >= 9 && s.width <= 8192 && s.height >= minHeight[k] && s.height <= 8192,
              "terrain: a render target size out of range");
    }
  }
  for (const std::string* name : {&c->initShader, &c->dotShader, &c->segmentShader, &c->foregroundShader}) {
    Require(!name->empty(), "terrain: an empty shader name");
  }
  Require(c->sandTileSize >= 16 && c->sandTileSize <= 2048 && c->rockTileSize >= 16 && c->rockTileSize <= 2048,
          "terrain: a tile size out of range");
  // In these pointers the first index picks the target and the second the side, 0 for width and 1
  // for height. A few entries are compared, chosen to cover both sides and both materials.
  RequireWritten(scene, "/terrain/sandTargets/0/0", c->sandTargets[0].width);
  RequireWritten(scene, "/terrain/sandTargets/1/1", c->sandTargets[1].height);
  RequireWritten(scene, "/terrain/rockTargets/0/1", c->rockTargets[0].height);
  RequireWritten(scene, "/terrain/sandTile/size", c->sandTileSize);
  RequireWritten(scene, "/terrain/rockTile/seed", c->rockTileSeed);
  return true;
}

// "game" (app/scene_config.h).
bool LoadGameConfig(const json& scene, std::string* error) {
  const auto c = app::ParseGameConfig(scene, std::string(kFile), error);
  if (!c) return false;
  const app::BlobCounterLook& k = c->blobCounter;
  // The offset may have either sign and the spacing may be 0, but a font size of 0 is refused.
  Require(Finite(k.counterOffset) && Positive(k.fontSize) && Finite(k.spacing) && k.spacing >= 0.0f,
          "game.blobCounter: a length out of range");
  Require(Color(k.color) && Color(c->zoneOutline.blueZoneColor) && Color(c->zoneOutline.otherZoneColor),
          "game: a colour outside 0..1");
  Require(Positive(c->zoneOutline.width), "game.zoneOutline: width is not a positive finite number");
  for (int order : {k.sortingOrder, c->zoneOutline.sortingOrder}) {
    Require(order >= -1000000 && order <= 1000000, "game: a sorting order out of range");
  }
  RequireWritten(scene, "/game/blobCounter/sortingOrder", k.sortingOrder);
  RequireWritten(scene, "/game/zoneOutline/sortingOrder", c->zoneOutline.sortingOrder);
  return true;
}

// "hints" (app/scene_config.h).
bool LoadHintsConfig(const json& scene, std::string* error) {
  const auto c = app::ParseHintsConfig(scene, std::string(kFile), error);
  if (!c) return false;
  const app::StrokeLook& s = c->stroke;
  // Positive refuses 0, so a part of the stroke cannot be switched off by giving it no size.
  Require(Positive(s.guideWidth) && Positive(s.lineWidth) && Positive(s.dotSize) && Positive(s.arrowSize),
          "hints.stroke: a size is not a positive finite number");
  Require(Color(s.guideColor) && Color(s.lineColor) && Color(s.dotColor) && Color(s.arrowColor),
          "hints.stroke: a colour outside 0..1");
  Require(s.sortingOrder >= -1000000 && s.sortingOrder <= 1000000, "hints.stroke: sorting order out of range");
  RequireWritten(scene, "/hints/stroke/sortingOrder", s.sortingOrder);
  return true;
}

// "looks", "camera", "iris", "screens" (presentation/presentation_config.h).
bool LoadPresentationConfig(const json& scene, std::string* error) {
  const auto c = presentation::ParsePresentationConfig(scene, kFile, error);
  if (!c) return false;
  for (const presentation::BlobLook& b : c->blobs) {
    Require(Color(b.color) && b.nbLoops >= 1 && b.nbLoops <= 16, "looks.blobs: a blob look out of range");
  }
  // Within includes both ends: an outline of exactly 0 or 1 is accepted, and so is an eye size of
  // 0.01.
  Require(Within(c->blobOutline, 0.0f, 1.0f) && Within(c->eyeSize, 0.01f, 5.0f) &&
              Within(c->flatEyeScale, 0.01f, 10.0f) && Color(c->eyeHappyColor),
          "looks.blobs: a value out of range");
  Require(Color(c->rigidColors[0]) && Color(c->rigidColors[1]) && Color(c->obstacleColors[0]) &&
              Color(c->obstacleColors[1]) && Within(c->crateFrame, 0.0f, 2.0f),
          "looks.rigids or obstacles: a value out of range");
  Require(Within(c->stripeWidth, 0.0f, 2.0f) && Color(c->stripeColor), "looks.zones: a value out of range");
  // Written with Positive and an upper limit instead of Within, because 0 must be refused while 50
  // is allowed.
  Require(Positive(c->counterPlaqueSize.x) && c->counterPlaqueSize.x <= 50.0f && Positive(c->counterPlaqueSize.y) &&
              c->counterPlaqueSize.y <= 50.0f && Color(c->counterPlaqueColor),
          "looks.counter: a value out of range");
  // Zero is accepted for all three, so a camera without offset, speed or delay is a valid setting.
  Require(Within(c->yOffset, 0.0f, 100.0f) && Within(c->maxSpeed, 0.0f, 1000.0f) && Within(c->delay, 0.0f, 10.0f),
          "camera: a value out of range");
  Require(Within(c->dureeAnim_Part1, 0.0f, 10.0f) && Within(c->dureeAnim_Part2, 0.0f, 10.0f) &&
              Positive(c->irisQuadScale.x) && c->irisQuadScale.x <= 1000.0f && Positive(c->irisQuadScale.y) &&
              c->irisQuadScale.y <= 1000.0f && Within(c->irisRange, 2.5f, 9.99f) && Color(c->irisColor) &&
              Color(c->irisRimColor),
          "iris: a value out of range");
  Require(
      c->irisTargetWidth >= 8 && c->irisTargetWidth <= 8192 && c->irisTargetHeight >= 8 && c->irisTargetHeight <= 8192,
      "iris.target: out of range");
  for (int order : {c->blobSortingOrder, c->rigidSortingOrder, c->obstacleSortingOrder, c->irisSortingOrder}) {
    // A much narrower range than the one for "game" and "hints", which allow up to 1000000 either
    // way: an order of 5000 passes there and fails here.
    Require(order >= -1000 && order <= 1000, "looks: a sorting order out of range");
  }
  const presentation::ScreensLook& s = c->screens;
  for (vec4 color : {s.textColor, s.panelColor, s.buttonColor, s.iconColor, s.badgeColor, s.tickColor}) {
    Require(Color(color), "screens: a colour outside 0..1");
  }
  RequireWritten(scene, "/looks/blobs/sortingOrder", c->blobSortingOrder);
  // Ties the key "Blue" to slot 0 of the blob looks; reordering the slots would break this
  // comparison.
  RequireWritten(scene, "/looks/blobs/Blue/nbLoops", c->blobs[0].nbLoops);
  RequireWritten(scene, "/looks/rigids/sortingOrder", c->rigidSortingOrder);
  RequireWritten(scene, "/looks/obstacles/sortingOrder", c->obstacleSortingOrder);
  RequireWritten(scene, "/iris/sortingOrder", c->irisSortingOrder);
  RequireWritten(scene, "/iris/target/0", c->irisTargetWidth);
  return true;
}

// One loader with the keys it covers. `load` returns false for a refusal, with the reason in
// `error`, and CheckSceneFile then checks that message; for an accepted file it checks the values
// itself and returns true. `keys` only labels a failure and selects nothing.
struct SceneLoader {
  std::string_view keys;
  bool (*load)(const json& scene, std::string* error);
};

constexpr SceneLoader kLoaders[] = {
    {"blobTemplates, rigidTemplates", LoadPhysicsTuning},
    {"terrain", LoadTerrainConfig},
    {"game", LoadGameConfig},
    {"hints", LoadHintsConfig},
    {"looks, camera, iris, screens", LoadPresentationConfig},
};

}  // namespace

// Parses the bytes once and gives the same document to each loader in turn. A refusal by one does
// not end the loop, so a file with a bad "terrain" still has its "game" and "hints" checked.
void CheckSceneFile(std::span<const uint8_t> bytes) {
  // With exceptions off, malformed text comes back as a discarded value instead of a throw, which
  // the next line tests.
  const json scene = json::parse(Text(bytes), nullptr, /*allow_exceptions=*/false);
  if (scene.is_discarded()) return;  // refused before any loader runs
  for (const SceneLoader& loader : kLoaders) {
    // Declared inside the loop so that each loader starts with an empty message; an older one
    // could otherwise hide a refusal that gives no reason.
    std::string error;
    if (!loader.load(scene, &error)) RequireMessage(error, std::string(kFile) + ": ", loader.keys);
  }
}

}  // namespace sb::fuzz
