#pragma once
// Physics tuning: the authored values of the five blob templates and the two
// rigid templates, read from the scene file's "blobTemplates" and
// "rigidTemplates" objects, and the template nodes made from them.
//
//   "blobTemplates":  { "Blue": {...}, "Pink": {...}, "Grey": {...},
//                       "Orange": {...}, "FrozenBlue": {...} }
//   "rigidTemplates": { "Box": {... "nbPoints": 24},
//                       "Circle": {... "objSpPos": [[x, y], ...]} }
// Every key of a template is required and no other key is accepted (a typo
// must not silently fall back to a default). A missing or wrong value is
// refused with one message "<file>: <key path>: <what is wrong>".

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "physics/tuning_fields.h"
#include "shared/math.h"
#include "shared/types.h"

namespace sb::platform {
class Scene;
}

namespace sb::physics {

class Blob;
class Rigid;

/// The template values of Blob: the list of tuning_fields.h, the body
/// base's `simulated` and the initial pairing state.
struct BlobTuning {
  SB_BLOB_TUNING(SB_DECLARE_TUNING)
  bool simulated = true;
  PairingState state = PairingState::NotPaired;
};

/// The template values of Rigid: the list of tuning_fields.h, `simulated`,
/// and the shape. A box has `nbPoints` (the requested count, at least 4) and
/// no outline; a circle has its authored counter-clockwise outline
/// `objSpPos` (at least 3 points).
struct RigidTuning {
  SB_RIGID_TUNING(SB_DECLARE_TUNING)
  bool simulated = true;
  int32_t nbPoints = 0;
  std::vector<vec2> objSpPos;
};

struct PhysicsTuning {
  /// By blob template slot (kBlobTemplateNames).
  std::array<BlobTuning, 5> blobTemplates;
  /// By rigid template slot (kRigidTemplateNames).
  std::array<RigidTuning, 2> rigidTemplates;
};

/// Keys of the blob templates, in slot order.
inline constexpr std::array<std::string_view, 5> kBlobTemplateNames{"Blue", "Pink", "Grey", "Orange", "FrozenBlue"};
/// Keys of the rigid templates, in slot order (0 box, 1 circle).
inline constexpr std::array<std::string_view, 2> kRigidTemplateNames{"Box", "Circle"};

/// Reads both sections from a parsed scene file. `fileName` names the file
/// in messages. On failure returns nullopt and sets *error.
std::optional<PhysicsTuning> ParsePhysicsTuning(const nlohmann::json& scene, const std::string& fileName,
                                                std::string* error);
/// Reads and parses the scene file at `file`.
std::optional<PhysicsTuning> LoadPhysicsTuning(const std::filesystem::path& file, std::string* error);

/// Writes the template values onto a blob or a rigid body.
void ApplyTuning(const BlobTuning& tuning, Blob& blob);
void ApplyTuning(const RigidTuning& tuning, Rigid& rigid);

/// A template node (never stepped) named `name` carrying a Blob with the
/// tuning; the caller adds the view.
Blob* CreateBlobTemplate(platform::Scene& scene, std::string name, const BlobTuning& tuning);
/// A template node carrying a Rigid with the tuning.
Rigid* CreateRigidTemplate(platform::Scene& scene, std::string name, const RigidTuning& tuning);

}  // namespace sb::physics
