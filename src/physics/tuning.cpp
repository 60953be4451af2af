#include "physics/tuning.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "physics/blob.h"
#include "physics/rigid.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::physics {
namespace {

using nlohmann::json;

// Thrown inside the parser only, turned into the one message at the top.
struct TuningError {
  std::string path;
  std::string problem;
};

// True when `v` nests arrays or objects deeper than `limit` levels (walked
// without recursion: a file can nest deeper than the stack allows).
bool NestedDeeperThan(const json& v, int limit) {
  std::vector<std::pair<const json*, int>> stack{{&v, 0}};
  while (!stack.empty()) {
    auto [value, depth] = stack.back();
    stack.pop_back();
    if (!value->is_structured()) continue;
    if (depth >= limit) return true;
    for (const json& child : *value) stack.push_back({&child, depth + 1});
  }
  return false;
}

std::string Describe(const json& v) {
  // Writing a value out recurses once per level of nesting.
  if (NestedDeeperThan(v, 8)) return v.is_array() ? "an array nested too deep" : "an object nested too deep";
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Finite and within the range of a float (a larger number would read as
// infinity).
bool FloatRange(double x) { return std::isfinite(x) && std::abs(x) <= std::numeric_limits<float>::max(); }

// One object of the file with its key path; fields are read by name and
// every read key is remembered so that leftovers can be refused.
class ObjectReader {
 public:
  ObjectReader(const json& object, std::string path) : object_(object), path_(std::move(path)) {
    if (!object_.is_object()) throw TuningError{path_, "expected an object, found " + Describe(object_)};
  }

  const json& Get(std::string_view key) {
    read_.insert(std::string(key));
    auto it = object_.find(key);
    if (it == object_.end()) throw TuningError{Path(key), "missing"};
    return *it;
  }
  bool Has(std::string_view key) const { return object_.contains(key); }
  std::string Path(std::string_view key) const { return path_ + "." + std::string(key); }

  float Number(std::string_view key, float lo, float hi, bool hiOpen = false) {
    const json& v = Get(key);
    std::ostringstream range;
    range << "[" << lo << ", " << hi << (hiOpen ? ")" : "]");
    if (!v.is_number()) throw TuningError{Path(key), "expected a number in " + range.str() + ", found " + Describe(v)};
    // The range holds for the float that is kept (0.99999999999 would
    // round to 1).
    const double x = v.get<double>();
    const float f = FloatRange(x) ? static_cast<float>(x) : std::numeric_limits<float>::infinity();
    const bool inRange = std::isfinite(f) && f >= lo && (hiOpen ? f < hi : f <= hi);
    if (!inRange) throw TuningError{Path(key), "expected a number in " + range.str() + ", found " + Describe(v)};
    return f;
  }
  float Positive(std::string_view key) {
    const json& v = Get(key);
    // Positive and finite once it is a float: not beyond the float range,
    // not so small that it becomes 0.
    if (!v.is_number() || !FloatRange(v.get<double>()) || !(static_cast<float>(v.get<double>()) > 0.0f)) {
      throw TuningError{Path(key), "expected a positive number, found " + Describe(v)};
    }
    return static_cast<float>(v.get<double>());
  }
  int32_t Integer(std::string_view key, int32_t lo, int32_t hi) {
    const json& v = Get(key);
    std::string want = "expected an integer in [" + std::to_string(lo) + ", " + std::to_string(hi) + "]";
    if (!v.is_number_integer()) throw TuningError{Path(key), want + ", found " + Describe(v)};
    const int64_t x = v.get<int64_t>();
    if (x < lo || x > hi) throw TuningError{Path(key), want + ", found " + Describe(v)};
    return static_cast<int32_t>(x);
  }
  bool Bool(std::string_view key) {
    const json& v = Get(key);
    if (!v.is_boolean()) throw TuningError{Path(key), "expected true or false, found " + Describe(v)};
    return v.get<bool>();
  }
  static vec2 Vector(const json& v, const std::string& path) {
    const bool ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
                    FloatRange(v[0].get<double>()) && FloatRange(v[1].get<double>());
    if (!ok) throw TuningError{path, "expected [x, y] with two numbers, found " + Describe(v)};
    return vec2(static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>()));
  }
  vec2 Vector(std::string_view key) { return Vector(Get(key), Path(key)); }

  /// Refuses keys that no field read.
  void RejectUnknown() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (!read_.count(it.key())) throw TuningError{Path(it.key()), "unknown key"};
    }
  }

 private:
  const json& object_;
  std::string path_;
  std::set<std::string, std::less<>> read_;
};

BlobTuning ReadBlob(const json& v, const std::string& path) {
  ObjectReader r(v, path);
  BlobTuning t;
  t.gravity = r.Vector("gravity");
  t.velocityDamping = r.Number("velocityDamping", 0.0f, 1.0f, true);
  t.bouncingFactor = r.Number("bouncingFactor", 0.0f, 1.0f);
  t.frictionFactor = r.Number("frictionFactor", 0.0f, 1.0f);
  t.bouncingMode = r.Bool("bouncingMode");
  t.k_surf = r.Number("k_surf", 0.0f, 1.0f);
  t.overPressure = r.Positive("overPressure");
  t.k_dist = r.Number("k_dist", 0.0f, 1.0f);
  t.nbSolverIter = r.Integer("nbSolverIter", 0, 200);
  t.surf_Constraint = r.Bool("surf_Constraint");
  t.dist_Constraint = r.Bool("dist_Constraint");
  t.simulated = r.Bool("simulated");
  t.state = r.Integer("state", 0, 1);
  r.RejectUnknown();
  return t;
}

// Twice the signed area of a closed outline (positive when counter-clockwise).
float SignedArea2(const std::vector<vec2>& pts) {
  float a = 0.0f;
  for (size_t i = 0; i < pts.size(); ++i) {
    const vec2 p = pts[i];
    const vec2 q = pts[(i + 1) % pts.size()];
    a += p.x * q.y - p.y * q.x;
  }
  return a;
}

RigidTuning ReadRigid(const json& v, const std::string& path, bool box) {
  ObjectReader r(v, path);
  RigidTuning t;
  t.gravity = r.Vector("gravity");
  t.linearVelocityDamping = r.Number("linearVelocityDamping", 0.0f, 1.0f, true);
  t.angularVelocityDamping = r.Number("angularVelocityDamping", 0.0f, 1.0f, true);
  t.angularVelocityMax = r.Positive("angularVelocityMax");
  t.velocityMax = r.Positive("velocityMax");
  t.nbSolverIter = r.Integer("nbSolverIter", 1, 200);
  t.frictDynCoeff = r.Number("frictDynCoeff", 0.0f, 1.0f);
  t.restitutionCoeff = r.Number("restitutionCoeff", 0.0f, 1.0f);
  t.simulated = r.Bool("simulated");
  if (box) {
    t.nbPoints = r.Integer("nbPoints", 4, 1000);
  } else {
    const json& outline = r.Get("objSpPos");
    const std::string outlinePath = r.Path("objSpPos");
    if (!outline.is_array() || outline.size() < 3) {
      throw TuningError{outlinePath, "expected an array of at least 3 points [x, y], found " + Describe(outline)};
    }
    for (size_t i = 0; i < outline.size(); ++i) {
      t.objSpPos.push_back(ObjectReader::Vector(outline[i], outlinePath + "[" + std::to_string(i) + "]"));
    }
    if (!(SignedArea2(t.objSpPos) > 0.0f)) {
      throw TuningError{outlinePath, "the outline must be wound counter-clockwise (positive area)"};
    }
    t.nbPoints = static_cast<int32_t>(t.objSpPos.size());
  }
  r.RejectUnknown();
  return t;
}

PhysicsTuning ReadAll(const json& scene) {
  if (!scene.is_object()) throw TuningError{"(top level)", "expected an object, found " + Describe(scene)};
  PhysicsTuning out;
  {
    auto it = scene.find("blobTemplates");
    if (it == scene.end()) throw TuningError{"blobTemplates", "missing"};
    ObjectReader r(*it, "blobTemplates");
    for (size_t s = 0; s < kBlobTemplateNames.size(); ++s) {
      out.blobTemplates[s] = ReadBlob(r.Get(kBlobTemplateNames[s]), r.Path(kBlobTemplateNames[s]));
    }
    r.RejectUnknown();
  }
  {
    auto it = scene.find("rigidTemplates");
    if (it == scene.end()) throw TuningError{"rigidTemplates", "missing"};
    ObjectReader r(*it, "rigidTemplates");
    for (size_t s = 0; s < kRigidTemplateNames.size(); ++s) {
      out.rigidTemplates[s] = ReadRigid(r.Get(kRigidTemplateNames[s]), r.Path(kRigidTemplateNames[s]), s == 0);
    }
    r.RejectUnknown();
  }
  return out;
}

}  // namespace

std::optional<PhysicsTuning> ParsePhysicsTuning(const nlohmann::json& scene, const std::string& fileName,
                                                std::string* error) {
  try {
    return ReadAll(scene);
  } catch (const TuningError& e) {
    if (error != nullptr) *error = fileName + ": " + e.path + ": " + e.problem;
    return std::nullopt;
  }
}

std::optional<PhysicsTuning> LoadPhysicsTuning(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = file.string() + ": cannot be opened";
    return std::nullopt;
  }
  json scene = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (scene.is_discarded()) {
    if (error != nullptr) *error = file.string() + ": not valid JSON";
    return std::nullopt;
  }
  return ParsePhysicsTuning(scene, file.string(), error);
}

void ApplyTuning(const BlobTuning& t, Blob& blob) {
  blob.gravity = t.gravity;
  blob.velocityDamping = t.velocityDamping;
  blob.bouncingFactor = t.bouncingFactor;
  blob.frictionFactor = t.frictionFactor;
  blob.bouncingMode = t.bouncingMode;
  blob.k_surf = t.k_surf;
  blob.overPressure = t.overPressure;
  blob.k_dist = t.k_dist;
  blob.nbSolverIter = t.nbSolverIter;
  blob.surf_Constraint = t.surf_Constraint;
  blob.dist_Constraint = t.dist_Constraint;
  blob.simulated = t.simulated;
  blob.state = t.state;
}

void ApplyTuning(const RigidTuning& t, Rigid& rigid) {
  rigid.gravity = t.gravity;
  rigid.linearVelocityDamping = t.linearVelocityDamping;
  rigid.angularVelocityDamping = t.angularVelocityDamping;
  rigid.angularVelocityMax = t.angularVelocityMax;
  rigid.velocityMax = t.velocityMax;
  rigid.nbSolverIter = t.nbSolverIter;
  rigid.frictDynCoeff = t.frictDynCoeff;
  rigid.restitutionCoeff = t.restitutionCoeff;
  rigid.simulated = t.simulated;
  rigid.nbPoints = t.nbPoints;
  rigid.objSpPos = t.objSpPos;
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
