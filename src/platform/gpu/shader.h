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
//
// Includes: a line `#include "name.glsl"` of a shader file is replaced by the
// file content/shaders/name.glsl (itself expanded the same way) before
// compiling. Only a file name of that folder is taken (letters, digits, '_',
// '-' and single dots, ending in .glsl: no folders, no ".."). Each file is
// included once per shader: a later include of it, or of the shader itself,
// is dropped, so an include used by both stages stands outside the VERTEX
// and FRAGMENT sections. Every include line is expanded, whatever
// conditional it stands in. A missing or refused include fails the shader
// with "<including file>:<line>: ...". Compile logs give places as
// "<source>:<line>": source 0 is the shader file, 1, 2, ... its includes in
// the order first included (the log of a failed shader lists them), each
// with its own line numbers (`#line` directives keep them, also past a
// VERTEX or FRAGMENT section that holds an include).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gpu/gl.h"

namespace sb::platform {

class AssetStore;

/// Reads one file of the shader folder by its name ("sdf_texel.glsl"): its
/// text, or nullopt with a message naming the file in *error.
using ShaderFileReader = std::function<std::optional<std::string>(const std::string& fileName, std::string* error)>;

/// True for a name that an include may give (see the file comment).
bool IsShaderIncludeName(std::string_view name);
/// `source`, the text of shader file `fileName`, with its includes expanded
/// through `read`; nullopt and *error on a bad include.
std::optional<std::string> ExpandShaderIncludes(const std::string& fileName, const std::string& source,
                                                const ShaderFileReader& read, std::string* error);
/// The shader "Shaders/<name>" of `assets` (content/shaders/<name>.glsl)
/// with its includes expanded, ready for Shader; nullopt and *error when
/// the file or an include cannot be read.
std::optional<std::string> LoadShaderSource(const AssetStore& assets, const std::string& name, std::string* error);

/// The vertex attribute locations every program binds: the mesh's arrays
/// a_position, a_normal, a_uv, a_color at 0 to 3, and a_object, the index of
/// the object within a batch of meshes drawn together (see MeshBatch).
inline constexpr GLuint kObjectAttribute = 4;

class Shader {
 public:
  struct Uniform {
    GLint location;
    GLenum type;
    GLint size;  // array length
  };

  /// Starts compiling and linking `source` (see the file comment); `name`
  /// appears in messages. The result is read at the first question about
  /// it (valid, program, uniforms, Location, log): until then the driver
  /// compiles while the caller goes on, where it can (a browser's GPU
  /// process does; asking at once would wait for it there).
  Shader(std::string name, const std::string& source);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  const std::string& name() const { return name_; }
  /// False when compiling or linking failed (the log was printed once).
  bool valid() const {
    Finish();
    return program_ != 0;
  }
  GLuint program() const {
    Finish();
    return program_;
  }
  /// The active uniforms by name ("[0]" stripped from arrays).
  const std::unordered_map<std::string, Uniform>& uniforms() const {
    Finish();
    return uniforms_;
  }
  /// Location of a uniform, or -1.
  GLint Location(const std::string& uniformName) const;
  /// The compile or link log of a failed shader.
  const std::string& log() const {
    Finish();
    return log_;
  }
  /// The source it was compiled from (includes expanded): two shaders of
  /// equal sources draw the same texels.
  const std::string& source() const { return source_; }

 private:
  /// Reads the link's result, the log of a failure and the uniforms (once).
  void Finish() const;

  std::string name_;
  std::string source_;
  // Set by Finish, which the const questions call.
  mutable GLuint linking_ = 0;  // the program until Finish has read it
  mutable GLuint vs_ = 0, fs_ = 0;
  mutable GLuint program_ = 0;
  mutable std::unordered_map<std::string, Uniform> uniforms_;
  mutable std::string log_;
};

}  // namespace sb::platform
