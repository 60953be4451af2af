#include "platform/gpu/shader.h"

#include <cstdio>
#include <set>

#include "platform/io/asset_store.h"

namespace sb::platform {
namespace {

// Includes nested deeper than this are refused (each file is included once,
// so only a long chain of files gets there).
constexpr int kMaxIncludeDepth = 32;

// The comment line that names a source string before its first `#line`;
// a failed shader's log lists them.
constexpr std::string_view kSourceNote = "// shader source ";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// The directive word of a preprocessor line ("include", "endif"), with
// what follows it in *rest; empty for any other line.
std::string_view DirectiveWord(std::string_view line, std::string_view* rest) {
  line = SkipBlanks(line);
  if (line.empty() || line.front() != '#') return {};
  line = SkipBlanks(line.substr(1));
  size_t n = 0;
  while (n < line.size() && ((line[n] >= 'a' && line[n] <= 'z') || (line[n] >= 'A' && line[n] <= 'Z'))) ++n;
  *rest = line.substr(n);
  return line.substr(0, n);
}

// The quoted name of an include line's rest (` "name.glsl"`, a trailing
// comment allowed); nullopt when it is not written that way.
std::optional<std::string_view> QuotedName(std::string_view rest) {
  rest = SkipBlanks(rest);
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view name = rest.substr(1, close - 1);
  const std::string_view after = SkipBlanks(rest.substr(close + 1));
  if (!after.empty() && after.substr(0, 2) != "//") return std::nullopt;
  return name;
}

// Writes the expansion of one file; the files already included are kept
// across the whole shader.
class IncludeExpander {
 public:
  IncludeExpander(const ShaderFileReader& read, std::string* error) : read_(read), error_(error) {}

  bool Expand(const std::string& fileName, const std::string& text, int sourceNumber, int depth) {
    seen_.insert(fileName);
    bool expanded = false;  // an include of this file has been written out
    int lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string_view line(text.data() + start, end - start);
      start = end + 1;
      ++lineNumber;
      const std::string place = fileName + ":" + std::to_string(lineNumber) + ": ";
      const std::string resume = "#line " + std::to_string(lineNumber + 1) + " " + std::to_string(sourceNumber) + "\n";

      std::string_view rest;
      const std::string_view word = DirectiveWord(line, &rest);
      if (word != "include") {
        out_.append(line).append("\n");
        // A stage section skipped by the compiler skips the `#line` that
        // ends an include in it too, so the numbering is set again after
        // every branch of a conditional.
        if (expanded && (word == "else" || word == "elif" || word == "endif")) out_ += resume;
        continue;
      }
      const std::optional<std::string_view> name = QuotedName(rest);
      if (!name) return Fail(place + "expected #include \"name.glsl\"");
      const std::string include(*name);
      const std::string what = place + "#include \"" + include + "\": ";
      if (!IsShaderIncludeName(include)) {
        return Fail(what + "only the name of a .glsl file of the shader folder is taken (no folders, no \"..\")");
      }
      if (seen_.count(include) != 0) {
        out_ += "\n";  // included already: the line stays, empty
        continue;
      }
      if (depth >= kMaxIncludeDepth) return Fail(what + "includes nested more than 32 files deep");
      std::string readError;
      const std::optional<std::string> included = read_(include, &readError);
      if (!included) return Fail(what + readError);
      const int number = nextSource_++;
      out_.append(kSourceNote).append(std::to_string(number)).append(": ").append(include).append("\n");
      out_ += "#line 1 " + std::to_string(number) + "\n";
      if (!Expand(include, *included, number, depth + 1)) {
        if (error_ != nullptr) *error_ += " (included from " + fileName + ":" + std::to_string(lineNumber) + ")";
        return false;
      }
      out_ += resume;
      expanded = true;
    }
    return true;
  }

  std::string& out() { return out_; }

 private:
  bool Fail(const std::string& message) {
    if (error_ != nullptr) *error_ = message;
    return false;
  }

  const ShaderFileReader& read_;
  std::string* error_;
  std::set<std::string, std::less<>> seen_;
  int nextSource_ = 1;
  std::string out_;
};

// "sources: 0: <shader>, 1: sdf_texel.glsl" from the notes of an expanded source;
// empty when it has no includes.
std::string SourceLegend(const std::string& name, const std::string& source) {
  std::string legend;
  for (size_t at = source.find(kSourceNote); at != std::string::npos; at = source.find(kSourceNote, at + 1)) {
    if (at != 0 && source[at - 1] != '\n') continue;
    const size_t from = at + kSourceNote.size();
    const size_t end = source.find('\n', from);
    legend += ", " + source.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  if (legend.empty()) return legend;
  return "sources: 0: " + name + legend + "\n";
}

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

GLuint Compile(GLenum stage, const std::string& text) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// The compile log of stage `s` ("vertex: ..."), empty when it compiled.
std::string CompileLog(GLenum stage, GLuint s) {
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return {};
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  std::string msg(static_cast<size_t>(len > 0 ? len : 1), '\0');
  GLsizei written = 0;
  glGetShaderInfoLog(s, len, &written, msg.data());
  msg.resize(static_cast<size_t>(written));  // without the closing zero
  return (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + msg;
}

}  // namespace

bool IsShaderIncludeName(std::string_view name) {
  constexpr std::string_view kExtension = ".glsl";
  if (name.size() <= kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension) return false;
  if (name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> ExpandShaderIncludes(const std::string& fileName, const std::string& source,
                                                const ShaderFileReader& read, std::string* error) {
  IncludeExpander expander(read, error);
  if (!expander.Expand(fileName, source, 0, 0)) return std::nullopt;
  return std::move(expander.out());
}

std::optional<std::string> LoadShaderSource(const AssetStore& assets, const std::string& name, std::string* error) {
  const std::optional<std::string> text = assets.LoadText("Shaders/" + name, error);
  if (!text) return std::nullopt;
  const ShaderFileReader read = [&assets](const std::string& fileName, std::string* readError) {
    const std::string stem = fileName.substr(0, fileName.size() - std::string_view(".glsl").size());
    return assets.LoadText("Shaders/" + stem, readError);
  };
  return ExpandShaderIncludes(name + ".glsl", *text, read, error);
}

Shader::Shader(std::string name, const std::string& source) : name_(std::move(name)), source_(source) {
  bool hasVertex = source.find("#ifdef VERTEX") != std::string::npos;
  // "#line 1 0": the shader file's own line numbers in compile logs, after
  // the lines added here.
  const std::string body = "#line 1 0\n" + source;
  std::string vsText = std::string(kHeader) + (hasVertex ? "#define VERTEX 1\n" + body : kPassVertex);
  std::string fsText = std::string(kHeader) + "#define FRAGMENT 1\n" + body;
  vs_ = Compile(GL_VERTEX_SHADER, vsText);
  fs_ = Compile(GL_FRAGMENT_SHADER, fsText);
  linking_ = glCreateProgram();
  glAttachShader(linking_, vs_);
  glAttachShader(linking_, fs_);
  glBindAttribLocation(linking_, 0, "a_position");
  glBindAttribLocation(linking_, 1, "a_normal");
  glBindAttribLocation(linking_, 2, "a_uv");
  glBindAttribLocation(linking_, 3, "a_color");
  glBindAttribLocation(linking_, kObjectAttribute, "a_object");
  glLinkProgram(linking_);
}

void Shader::Finish() const {
  if (linking_ == 0) return;
  const GLuint p = linking_;
  linking_ = 0;
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) {
    program_ = p;
  } else {
    // A stage that did not compile says why; the link's log only when both did.
    log_ = CompileLog(GL_VERTEX_SHADER, vs_) + CompileLog(GL_FRAGMENT_SHADER, fs_);
    if (log_.empty()) {
      GLint len = 0;
      glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
      std::string msg(static_cast<size_t>(len > 0 ? len : 1), '\0');
      GLsizei written = 0;
      glGetProgramInfoLog(p, len, &written, msg.data());
      msg.resize(static_cast<size_t>(written));
      log_ = "link: " + msg;
    }
    glDeleteProgram(p);
  }
  glDeleteShader(vs_);
  glDeleteShader(fs_);
  vs_ = fs_ = 0;
  if (!program_) {
    log_ += SourceLegend(name_, source_);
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
  if (linking_) glDeleteProgram(linking_);
  if (vs_) glDeleteShader(vs_);
  if (fs_) glDeleteShader(fs_);
  if (program_) glDeleteProgram(program_);
}

GLint Shader::Location(const std::string& uniformName) const {
  Finish();
  auto it = uniforms_.find(uniformName);
  return it == uniforms_.end() ? -1 : it->second.location;
}

}  // namespace sb::platform
