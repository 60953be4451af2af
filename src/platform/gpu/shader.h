#pragma once
// Shader: one GLSL ES 3.00 program. A shader source holds both stages in one
// text, selected by the preprocessor:
//   #ifdef VERTEX ... #endif   and   #ifdef FRAGMENT ... #endif
// The loader prepends "#version 300 es", the stage define and default
// precisions. A source without a VERTEX section is a field pass: it gets the
// built-in full-screen vertex stage, which passes `v_uv` (0..1 over the target,
// texel centres at (i + 0.5) / size).
//
// Vertex attributes of meshes: location 0 a_position (vec3), 1 a_normal
// (vec3), 2 a_uv (vec2), 3 a_color (vec4).
// Array parameters (float arrays, vec4 arrays) reach the shader as data
// textures: declare `uniform highp sampler2D _name;` and read entry i with
// texelFetch(_name, ivec2(i, 0), 0) (.x for float arrays).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gpu/gl.h"

namespace sb::platform {

class Shader {
 public:
  struct Uniform {
    GLint location;
    GLenum type;
    GLint size;  // array length
  };

  /// Compiles `source` (see the file comment); `name` appears in messages.
  Shader(std::string name, const std::string& source);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  const std::string& name() const { return name_; }
  /// False when compiling or linking failed (the log was printed once).
  bool valid() const { return program_ != 0; }
  GLuint program() const { return program_; }
  /// The active uniforms by name ("[0]" stripped from arrays).
  const std::unordered_map<std::string, Uniform>& uniforms() const { return uniforms_; }
  /// Location of a uniform, or -1.
  GLint Location(const std::string& uniformName) const;
  /// The compile or link log of a failed shader.
  const std::string& log() const { return log_; }

 private:
  std::string name_;
  GLuint program_ = 0;
  std::unordered_map<std::string, Uniform> uniforms_;
  std::string log_;
};

}  // namespace sb::platform
