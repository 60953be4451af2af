/*
 * Reads the body templates of a scene file into BlobTuning and RigidTuning values and copies those
 * onto bodies. The read and copy statements are expanded from the lists of tuning_fields.h, so a
 * value added to a list is read and applied here without further edits. A failure does not end the
 * reading: it is recorded in the JsonFields of the parse, whose ok() ParsePhysicsTuning checks
 * once at the end, so a partly read tuning never reaches the caller.
 */
#include "physics/tuning.h"

#include <fstream>
#include <utility>
#include <vector>

#include "physics/blob.h"
#include "physics/rigid.h"
#include "platform/io/json_fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::physics {
namespace {

using nlohmann::json;
using platform::JsonFields;
using platform::JsonSection;
using platform::NumberRange;

// One value of a list of tuning_fields.h, read from its key with its reader.
#define SB_READ_TUNING(type, name, value, reader, ...) t.name = r.reader(#name __VA_OPT__(, ) __VA_ARGS__);
// One value copied onto a body.
#define SB_APPLY_TUNING(type, name, ...) body.name = t.name;

BlobTuning ReadBlob(JsonSection r) {
  BlobTuning t;
  SB_BLOB_TUNING(SB_READ_TUNING)
  t.simulated = r.Bool("simulated");
  // The cast checks nothing itself; the range 0 to 1 given to the reader is what limits the state.
  t.state = static_cast<PairingState>(r.Integer("state", 0, 1));
  r.RejectUnknown();
  return t;
}

RigidTuning ReadRigid(JsonSection r, bool box) {
  RigidTuning t;
  SB_RIGID_TUNING(SB_READ_TUNING)
  t.simulated = r.Bool("simulated");
  // The two shapes accept different keys: a box gives only a point count, and its outline is built
  // later from its size, while a circle gives only the outline.
  if (box) {
    t.nbPoints = r.Integer("nbPoints", 4, 1000);
  } else if (const json* outline = r.Get("objSpPos"); outline != nullptr) {
    JsonFields& fields = r.fields();
    const std::string outlinePath = r.Path("objSpPos");
    if (!outline->is_array() || outline->size() < 3) {
      fields.Fail(outlinePath,
                  "expected an array of at least 3 points [x, y], found " + platform::DescribeJson(*outline));
    }
    // Testing ok() keeps the loop from indexing a value that was just refused as no array, and
    // stops it at the first bad point.
    for (size_t i = 0; fields.ok() && i < outline->size(); ++i) {
      t.objSpPos.push_back(fields.Vector(&(*outline)[i], outlinePath + "[" + std::to_string(i) + "]"));
    }
    // Twice negated so that a zero or NaN area is refused as well. The points (0, 0), (1, 0), (0,
    // 1) pass; the same three in reverse order have a negative area and fail.
    if (fields.ok() && !(SignedArea2(t.objSpPos) > 0.0)) {
      fields.Fail(outlinePath, "the outline must be wound counter-clockwise (positive area)");
    }
    // Derived from the outline, so count and points cannot disagree.
    t.nbPoints = static_cast<int32_t>(t.objSpPos.size());
  }
  r.RejectUnknown();
  return t;
}

// Reads section `key` of the file: one template per name, in slot order, and
// no other key.
template <typename Tuning, size_t N, typename ReadOne>
void ReadTemplates(JsonSection& root, std::string_view key, const std::array<std::string_view, N>& names,
                   std::array<Tuning, N>* out, ReadOne readOne) {
  JsonSection section = root.Section(key);
  // Templates are looked up by name, so their order in the file does not matter; the slot tells
  // the reader which shape it has.
  for (size_t slot = 0; slot < N; ++slot) (*out)[slot] = readOne(section.Section(names[slot]), slot);
  section.RejectUnknown();
}

}  // namespace

std::optional<PhysicsTuning> ParsePhysicsTuning(const nlohmann::json& scene, const std::string& fileName,
                                                std::string* error) {
  JsonFields fields(fileName, error);
  JsonSection root = fields.Root(scene);
  PhysicsTuning out;
  ReadTemplates(root, "blobTemplates", kBlobTemplateNames, &out.blobTemplates,
                [](JsonSection t, size_t) { return ReadBlob(std::move(t)); });
  ReadTemplates(root, "rigidTemplates", kRigidTemplateNames, &out.rigidTemplates,
                [](JsonSection t, size_t slot) { return ReadRigid(std::move(t), slot == 0); });
  if (!fields.ok()) return std::nullopt;
  return out;
}

std::optional<PhysicsTuning> LoadPhysicsTuning(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = file.string() + ": cannot be opened";
    return std::nullopt;
  }
  // With exceptions off, a syntax error yields a discarded value instead of a throw.
  json scene = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (scene.is_discarded()) {
    if (error != nullptr) *error = file.string() + ": not valid JSON";
    return std::nullopt;
  }
  return ParsePhysicsTuning(scene, file.string(), error);
}

void ApplyTuning(const BlobTuning& t, Blob& body) {
  SB_BLOB_TUNING(SB_APPLY_TUNING)
  body.simulated = t.simulated;
  body.state = t.state;
}

void ApplyTuning(const RigidTuning& t, Rigid& body) {
  SB_RIGID_TUNING(SB_APPLY_TUNING)
  body.simulated = t.simulated;
  body.nbPoints = t.nbPoints;
  // Empty for a box, which also clears an outline the body had before.
  body.objSpPos = t.objSpPos;
}

Blob* CreateBlobTemplate(platform::Scene& scene, std::string name, const BlobTuning& tuning) {
  platform::Node* n = scene.CreateTemplate(std::move(name));
  Blob* blob = n->AddComponent<Blob>();
  ApplyTuning(tuning, *blob);
  return blob;
}

Rigid* CreateRigidTemplate(platform::Scene& scene, std::string name, const RigidTuning& tuning) {
  platform::Node* n = scene.CreateTemplate(std::move(name));
  Rigid* rigid = n->AddComponent<Rigid>();
  ApplyTuning(tuning, *rigid);
  return rigid;
}

}  // namespace sb::physics
