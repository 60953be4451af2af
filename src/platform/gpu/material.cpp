/*
 * Keeps a material's parameters by name and, in Bind, matches them to the uniforms that the chosen
 * pass declares. The setters only store values; GL sees them when Bind walks the shader's uniform
 * list, which converts between int and float, hands out texture units and fills in defaults for
 * names not set. Arrays travel as one-row float textures, uploaded on the first Bind after a
 * change and reused until the next one. Bind and the destructor therefore need a current GL
 * context.
 */
#include "platform/gpu/material.h"

#include <cstdio>

namespace sb::platform {
namespace {

// The value of a uniform that no parameter sets: zero, except "_Color", which
// reads white so that an unset tint leaves colours as they are.
void UploadDefault(const std::string& name, const Shader::Uniform& u) {
  static const std::vector<float> zeros(16 * 64, 0.0f);
  static const std::vector<int> izeros(4 * 64, 0);
  // The clamp keeps GL from reading past the buffers above, which hold 64 elements of the largest
  // type: 16 floats for a mat4, 4 ints for an ivec4. A uniform array of 10 uploads 10 elements,
  // one of 100 its first 64.
  GLsizei n = u.size < 1 ? 1 : (u.size > 64 ? 64 : u.size);
  switch (u.type) {
    case GL_FLOAT:
      glUniform1fv(u.location, n, zeros.data());
      break;
    case GL_FLOAT_VEC2:
      glUniform2fv(u.location, n, zeros.data());
      break;
    case GL_FLOAT_VEC3:
      glUniform3fv(u.location, n, zeros.data());
      break;
    case GL_FLOAT_VEC4:
      if (name == "_Color") {
        glUniform4f(u.location, 1.0f, 1.0f, 1.0f, 1.0f);
      } else {
        glUniform4fv(u.location, n, zeros.data());
      }
      break;
    case GL_INT:
    case GL_BOOL:
      glUniform1iv(u.location, n, izeros.data());
      break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
      glUniform2iv(u.location, n, izeros.data());
      break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
      glUniform3iv(u.location, n, izeros.data());
      break;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
      glUniform4iv(u.location, n, izeros.data());
      break;
    case GL_FLOAT_MAT2:
      glUniformMatrix2fv(u.location, n, GL_FALSE, zeros.data());
      break;
    case GL_FLOAT_MAT3:
      glUniformMatrix3fv(u.location, n, GL_FALSE, zeros.data());
      break;
    case GL_FLOAT_MAT4:
      glUniformMatrix4fv(u.location, n, GL_FALSE, zeros.data());
      break;
    default:
      break;
  }
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader, std::string name) : name_(std::move(name)) {
  passes_.push_back(std::move(shader));
}

Material::Material(std::vector<std::shared_ptr<Shader>> passes, std::string name)
    : name_(std::move(name)), passes_(std::move(passes)) {}

// Plain values are copied and textures stay shared, but each array gets a new ArrayData. Its
// texture handle starts at 0 and it starts dirty, so the copy makes its own upload at its first
// Bind, and setting an array on one material does not change the other.
Material::Material(const Material& other) : name_(other.name_), passes_(other.passes_) {
  for (auto& [k, v] : other.params_) {
    if (auto* arr = std::get_if<std::shared_ptr<ArrayData>>(&v)) {
      auto copy = std::make_shared<ArrayData>();
      copy->floats = (*arr)->floats;
      copy->vecs = (*arr)->vecs;
      copy->components = (*arr)->components;
      params_[k] = copy;
    } else {
      params_[k] = v;
    }
  }
}

Material::~Material() {
  for (auto& [k, v] : params_) {
    if (auto* arr = std::get_if<std::shared_ptr<ArrayData>>(&v)) {
      // The GL texture goes only with the last owner of the array data; a handle of 0 means the
      // array was never bound.
      if ((*arr)->tex && arr->use_count() == 1) glDeleteTextures(1, &(*arr)->tex);
    }
  }
}

bool Material::valid() const {
  for (auto& p : passes_) {
    if (!p || !p->valid()) return false;
  }
  // A material with no passes counts as invalid, although the loop finds nothing wrong with it.
  return !passes_.empty();
}

// A name holds one value of one kind: setting it again with another kind replaces the old value,
// and the getter of the old kind then finds nothing.
void Material::SetFloat(const std::string& n, float v) { params_[n] = v; }
void Material::SetInt(const std::string& n, int v) { params_[n] = v; }
void Material::SetVector(const std::string& n, vec4 v) { params_[n] = v; }
void Material::SetTexture(const std::string& n, std::shared_ptr<Texture> t) { params_[n] = TextureParam{std::move(t)}; }

void Material::SetTextureScale(const std::string& n, vec2 scale) {
  // Scale and offset share one vec4, so the half not being set is read back first. With (1, 1,
  // 0.5, 0) stored, a scale of (2, 3) gives (2, 3, 0.5, 0).
  vec4 st = GetVector(n + "_ST").value_or(vec4(1, 1, 0, 0));
  params_[n + "_ST"] = vec4(scale.x, scale.y, st.z, st.w);
}

void Material::SetTextureOffset(const std::string& n, vec2 offset) {
  vec4 st = GetVector(n + "_ST").value_or(vec4(1, 1, 0, 0));
  params_[n + "_ST"] = vec4(st.x, st.y, offset.x, offset.y);
}

Material::ArrayData& Material::ArrayParam(const std::string& n) {
  auto it = params_.find(n);
  if (it != params_.end()) {
    // Existing array data is handed back so that its GL texture is used again; a name that is new
    // or holds another kind gets fresh data.
    if (auto* a = std::get_if<std::shared_ptr<ArrayData>>(&it->second)) return **a;
  }
  auto arr = std::make_shared<ArrayData>();
  params_[n] = arr;
  return *arr;
}

void Material::SetFloatArray(const std::string& n, std::vector<float> v) {
  ArrayData& a = ArrayParam(n);
  a.floats = std::move(v);
  a.vecs.clear();
  a.components = 1;
  // Without this mark Bind would go on using the texture uploaded from the previous values.
  a.dirty = true;
}

void Material::SetVectorArray(const std::string& n, std::vector<vec4> v) {
  ArrayData& a = ArrayParam(n);
  a.vecs = std::move(v);
  a.floats.clear();
  a.components = 4;
  a.dirty = true;
}

std::optional<float> Material::GetFloat(const std::string& n) const {
  auto it = params_.find(n);
  if (it == params_.end()) return std::nullopt;
  // The kind must match exactly: a value stored with SetInt is not converted here and reads as
  // unset.
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return std::nullopt;
}
std::optional<int> Material::GetInt(const std::string& n) const {
  auto it = params_.find(n);
  if (it == params_.end()) return std::nullopt;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return std::nullopt;
}
std::optional<vec4> Material::GetVector(const std::string& n) const {
  auto it = params_.find(n);
  if (it == params_.end()) return std::nullopt;
  if (auto* v = std::get_if<vec4>(&it->second)) return *v;
  return std::nullopt;
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& n) const {
  auto it = params_.find(n);
  if (it == params_.end()) return nullptr;
  if (auto* t = std::get_if<TextureParam>(&it->second)) return t->texture;
  return nullptr;
}
vec2 Material::GetTextureScale(const std::string& n) const {
  vec4 st = GetVector(n + "_ST").value_or(vec4(1, 1, 0, 0));
  return vec2(st.x, st.y);
}
const std::vector<float>* Material::GetFloatArray(const std::string& n) const {
  auto it = params_.find(n);
  if (it == params_.end()) return nullptr;
  if (auto* a = std::get_if<std::shared_ptr<ArrayData>>(&it->second)) {
    // The component count tells which vector is in use, so a name last set as a vec4 array gives
    // null here, not an empty float array. The pointer leads to the material's own storage, whose
    // contents change with the next set.
    if ((*a)->components == 1) return &(*a)->floats;
  }
  return nullptr;
}
const std::vector<vec4>* Material::GetVectorArray(const std::string& n) const {
  auto it = params_.find(n);
  if (it == params_.end()) return nullptr;
  if (auto* a = std::get_if<std::shared_ptr<ArrayData>>(&it->second)) {
    if ((*a)->components == 4) return &(*a)->vecs;
  }
  return nullptr;
}

bool Material::Bind(int index) const {
  if (index < 0 || index >= passCount()) return false;
  const Shader& sh = *passes_[static_cast<size_t>(index)];
  // Leaving before glUseProgram keeps the caller's program current.
  if (!sh.valid()) return false;
  glUseProgram(sh.program());
  GLint unit = 0;
  for (auto& [uname, u] : sh.uniforms()) {
    // Stored parameters come first, so a tiling or texel size set by hand wins over the derived
    // values below.
    auto it = params_.find(uname);
    bool isSampler = u.type == GL_SAMPLER_2D;
    if (it == params_.end()) {
      if (uname.size() > 3 && uname.compare(uname.size() - 3, 3, "_ST") == 0 && u.type == GL_FLOAT_VEC4) {
        glUniform4f(u.location, 1, 1, 0, 0);
      } else if (uname.size() > 10 && uname.compare(uname.size() - 10, 10, "_TexelSize") == 0) {
        // Cutting the 10-character suffix gives the texture's own name. A 256 x 128 texture yields
        // (1/256, 1/128, 256, 128).
        auto tex = GetTexture(uname.substr(0, uname.size() - 10));
        if (tex) {
          glUniform4f(u.location, 1.0f / static_cast<float>(tex->width()), 1.0f / static_cast<float>(tex->height()),
                      static_cast<float>(tex->width()), static_cast<float>(tex->height()));
        }
      } else if (isSampler) {
        // Keep the unit distinct so that an unset sampler reads nothing stale.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glUniform1i(u.location, unit++);
      } else {
        // A program is shared by every material of its shader: a uniform
        // this material leaves unset must not keep another material's value.
        UploadDefault(uname, u);
      }
      continue;
    }
    const Param& p = it->second;
    if (auto* f = std::get_if<float>(&p)) {
      // GL rejects a float upload to an int uniform, so the value is converted; the cast drops the
      // fraction, and 2.7 arrives as 2.
      if (u.type == GL_INT)
        glUniform1i(u.location, static_cast<int>(*f));
      else
        glUniform1f(u.location, *f);
    } else if (auto* i = std::get_if<int>(&p)) {
      if (u.type == GL_FLOAT)
        glUniform1f(u.location, static_cast<float>(*i));
      else
        glUniform1i(u.location, *i);
    } else if (auto* v = std::get_if<vec4>(&p)) {
      glUniform4f(u.location, v->x, v->y, v->z, v->w);
    } else if (auto* t = std::get_if<TextureParam>(&p)) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      // A null or invalid texture binds 0 but still takes a unit, so that samplers do not share
      // one.
      glBindTexture(GL_TEXTURE_2D, t->texture && t->texture->valid() ? t->texture->GlHandle() : 0);
      glUniform1i(u.location, unit++);
    } else if (auto* a = std::get_if<std::shared_ptr<ArrayData>>(&p)) {
      ArrayData& arr = **a;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      if (arr.tex == 0) glGenTextures(1, &arr.tex);
      glBindTexture(GL_TEXTURE_2D, arr.tex);
      if (arr.dirty) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const float zero[4] = {0, 0, 0, 0};
        if (arr.components == 1) {
          int count = static_cast<int>(arr.floats.size());
          // Element i becomes column i of a texture one row high, so five floats make a 5 x 1
          // texture. An empty array uploads a single zero texel, since a texture of width 0 could
          // not be sampled.
          glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, count > 0 ? count : 1, 1, 0, GL_RED, GL_FLOAT,
                       count > 0 ? arr.floats.data() : zero);
        } else {
          int count = static_cast<int>(arr.vecs.size());
          glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, count > 0 ? count : 1, 1, 0, GL_RGBA, GL_FLOAT,
                       count > 0 ? &arr.vecs[0].x : zero);
        }
        // Only level 0 exists and 32-bit float textures are not filterable in core ES 3.0; with
        // GL's default mipmapped filter the texture would be incomplete and its values lost.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        arr.dirty = false;
      }
      glUniform1i(u.location, unit++);
    }
  }
  // Later code that binds a texture without choosing a unit then works on unit 0, not on the last
  // one used here.
  glActiveTexture(GL_TEXTURE0);
  return true;
}

}  // namespace sb::platform
