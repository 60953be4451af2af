#pragma once
// Material: a shader (one program per pass) plus named parameters. Parameters
// are set by the names the shaders declare ("_posScale", "_pointAB", ...) and
// kept until changed; at bind time every active uniform of the pass receives
// the parameter of its name. A uniform without a parameter reads zero, except
// "_Color", which reads white (1, 1, 1, 1); materials of one shader share its
// program, so nothing one material sets leaks into another.
//
// Kinds: float, int, vec4 (also colours), texture, texture tiling (stored as
// "<name>_ST" = (scale x, scale y, offset x, offset y), default (1, 1, 0, 0)),
// float array and vec4 array (uploaded as data textures, see shader.h).
// For every texture the shader may also read "<name>_TexelSize" =
// (1 / width, 1 / height, width, height), filled in automatically.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/gpu/shader.h"
#include "platform/gpu/texture.h"
#include "shared/math.h"

namespace sb::platform {

class Material {
 public:
  explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
  Material(std::vector<std::shared_ptr<Shader>> passes, std::string name = {});
  ~Material();
  /// A copy with the same shader and parameters (its own array uploads).
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  const std::string& name() const { return name_; }
  int passCount() const { return static_cast<int>(passes_.size()); }
  const Shader& pass(int index) const { return *passes_[static_cast<size_t>(index)]; }
  /// Every pass compiled.
  bool valid() const;

  void SetFloat(const std::string& n, float v);
  void SetInt(const std::string& n, int v);
  void SetVector(const std::string& n, vec4 v);
  void SetColor(const std::string& n, vec4 rgba) { SetVector(n, rgba); }
  void SetTexture(const std::string& n, std::shared_ptr<Texture> t);
  void SetTextureScale(const std::string& n, vec2 scale);
  void SetTextureOffset(const std::string& n, vec2 offset);
  void SetFloatArray(const std::string& n, std::vector<float> v);
  void SetVectorArray(const std::string& n, std::vector<vec4> v);

  bool Has(const std::string& n) const { return params_.count(n) != 0; }
  std::optional<float> GetFloat(const std::string& n) const;
  std::optional<int> GetInt(const std::string& n) const;
  std::optional<vec4> GetVector(const std::string& n) const;
  std::shared_ptr<Texture> GetTexture(const std::string& n) const;
  vec2 GetTextureScale(const std::string& n) const;
  const std::vector<float>* GetFloatArray(const std::string& n) const;
  const std::vector<vec4>* GetVectorArray(const std::string& n) const;

  /// Makes pass `index` current and uploads its parameters; texture units are
  /// assigned from 0. Returns false (and binds nothing) for an invalid pass.
  bool Bind(int index) const;

 private:
  struct ArrayData {
    std::vector<float> floats;  // float arrays
    std::vector<vec4> vecs;     // vec4 arrays
    int components = 4;         // 1: floats, 4: vecs
    mutable GLuint tex = 0;
    mutable bool dirty = true;
  };
  struct TextureParam {
    std::shared_ptr<Texture> texture;
  };
  using Param = std::variant<float, int, vec4, TextureParam, std::shared_ptr<ArrayData>>;

  ArrayData& ArrayParam(const std::string& n);

  std::string name_;
  std::vector<std::shared_ptr<Shader>> passes_;
  std::unordered_map<std::string, Param> params_;
};

}  // namespace sb::platform
