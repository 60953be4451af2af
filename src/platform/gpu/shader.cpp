#include "platform/gpu/shader.h"

#include <cstdio>

namespace sb::platform {
namespace {

constexpr const char* kHeader =
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";

constexpr const char* kPassVertex =
    "out vec2 v_uv;\n"
    "void main() {\n"
    "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "  v_uv = p;\n"
    "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

GLuint Compile(GLenum stage, const std::string& text, std::string* log) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::string msg(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    *log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + msg;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Shader::Shader(std::string name, const std::string& source) : name_(std::move(name)) {
  bool hasVertex = source.find("#ifdef VERTEX") != std::string::npos;
  std::string vsText = std::string(kHeader) + (hasVertex ? "#define VERTEX 1\n" + source : kPassVertex);
  std::string fsText = std::string(kHeader) + "#define FRAGMENT 1\n" + source;
  GLuint vs = Compile(GL_VERTEX_SHADER, vsText, &log_);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fsText, &log_);
  if (vs && fs) {
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_normal");
    glBindAttribLocation(p, 2, "a_uv");
    glBindAttribLocation(p, 3, "a_color");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) {
      program_ = p;
    } else {
      GLint len = 0;
      glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
      std::string msg(static_cast<size_t>(len > 0 ? len : 1), '\0');
      glGetProgramInfoLog(p, len, nullptr, msg.data());
      log_ += "link: " + msg;
      glDeleteProgram(p);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program_) {
    std::fprintf(stderr, "gpu: shader '%s' failed:\n%s\n", name_.c_str(), log_.c_str());
    return;
  }
  GLint count = 0;
  glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char buf[256];
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof(buf), &len, &size, &type, buf);
    std::string uname(buf, static_cast<size_t>(len));
    if (uname.size() > 3 && uname.compare(uname.size() - 3, 3, "[0]") == 0) uname.resize(uname.size() - 3);
    GLint loc = glGetUniformLocation(program_, buf);
    if (loc >= 0) uniforms_[uname] = {loc, type, size};
  }
}

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

GLint Shader::Location(const std::string& uniformName) const {
  auto it = uniforms_.find(uniformName);
  return it == uniforms_.end() ? -1 : it->second.location;
}

}  // namespace sb::platform
