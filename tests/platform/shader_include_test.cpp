// Shader includes: `#include "name.glsl"` resolved from the shader folder,
// each file once, names outside the folder refused, a missing file named
// with the including file and line, and compile logs that still give each
// file's own line numbers.

#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/gpu/gpu.h"
#include "platform/gpu/shader.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "support/gl_fixture.h"

namespace sb::platform {
namespace {

// A shader folder in memory; counts the reads.
struct Folder {
  std::map<std::string, std::string> files;
  int reads = 0;

  ShaderFileReader Reader() {
    return [this](const std::string& name, std::string* error) -> std::optional<std::string> {
      ++reads;
      auto it = files.find(name);
      if (it == files.end()) {
        *error = "cannot open 'shaders/" + name + "'";
        return std::nullopt;
      }
      return it->second;
    };
  }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

Folder Shaders() {
  Folder f;
  f.files["a.glsl"] = "float A() { return 1.0; }\n";
  f.files["b.glsl"] = "#include \"a.glsl\"\nfloat B() { return A(); }";  // no newline at the end
  f.files["c.glsl"] = "#include \"b.glsl\"\n#include \"a.glsl\"\nfloat C() { return B(); }\n";
  f.files["ring1.glsl"] = "#include \"ring2.glsl\"\nfloat R1() { return 1.0; }\n";
  f.files["ring2.glsl"] = "#include \"ring1.glsl\"\nfloat R2() { return 2.0; }\n";
  f.files["broken.glsl"] = "float X() { return 0.0; }\n#include \"gone.glsl\"\n";
  f.files["dot.part.glsl"] = "float D() { return 4.0; }\n";
  return f;
}

TEST(ShaderIncludes, FilesAreIncludedOnceEachWhereverTheyAreNamed) {
  struct Case {
    const char* name;
    const char* source;
    std::map<std::string, size_t> copies;  // text -> times in the result
  } cases[] = {
      {"found", "#include \"a.glsl\"\nvoid main() {}\n", {{"float A()", 1}, {"void main()", 1}}},
      {"included twice", "#include \"a.glsl\"\n#include \"a.glsl\"\n", {{"float A()", 1}}},
      {"nested", "#include \"b.glsl\"\n", {{"float A()", 1}, {"float B()", 1}}},
      {"nested and again directly",
       "#include \"c.glsl\"\n#include \"a.glsl\"\n#include \"b.glsl\"\n",
       {{"float A()", 1}, {"float B()", 1}, {"float C()", 1}}},
      {"a ring of includes ends", "#include \"ring1.glsl\"\n", {{"float R1()", 1}, {"float R2()", 1}}},
      {"the shader itself", "#include \"main.glsl\"\nvoid main() {}\n", {{"void main()", 1}}},
      {"spaces and a comment", "  #  include   \"a.glsl\"  // the A\n", {{"float A()", 1}}},
      {"dots inside the name", "#include \"dot.part.glsl\"\n", {{"float D()", 1}}},
      {"no includes", "void main() {}", {{"void main()", 1}, {"#line", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder = Shaders();
    std::string error;
    const auto out = ExpandShaderIncludes("main.glsl", c.source, folder.Reader(), &error);
    ASSERT_TRUE(out.has_value()) << error;
    for (const auto& [text, n] : c.copies) EXPECT_EQ(Count(*out, text), n) << text << " in\n" << *out;
    EXPECT_EQ(Count(*out, "#include"), 0u) << *out;
  }
}

TEST(ShaderIncludes, AnIncludedFileComesBeforeWhatUsesItAndLinesAreRenumbered) {
  Folder folder = Shaders();
  std::string error;
  const auto out =
      ExpandShaderIncludes("main.glsl", "// top\n#include \"b.glsl\"\nvoid main() {}\n", folder.Reader(), &error);
  ASSERT_TRUE(out.has_value()) << error;
  // b is source 1 and includes a, source 2; each file resumes at the line
  // after its include.
  const size_t b = out->find("#line 1 1\n"), a = out->find("#line 1 2\n");
  const size_t backInB = out->find("#line 2 1\n"), backInMain = out->find("#line 3 0\n");
  ASSERT_NE(b, std::string::npos) << *out;
  ASSERT_NE(a, std::string::npos) << *out;
  ASSERT_NE(backInB, std::string::npos) << *out;
  ASSERT_NE(backInMain, std::string::npos) << *out;
  EXPECT_LT(b, a);
  EXPECT_LT(a, out->find("float A()"));
  EXPECT_LT(out->find("float A()"), backInB);
  EXPECT_LT(backInB, out->find("float B()"));
  EXPECT_LT(out->find("float B()"), backInMain);
  EXPECT_LT(backInMain, out->find("void main()"));
  EXPECT_EQ(out->rfind("// top\n", 0), 0u) << "lines before the first include are left as they are";
}

TEST(ShaderIncludes, BadIncludesAreRefusedNamingTheIncludingFileAndLine) {
  struct Case {
    const char* source;
    const char* place;  // the start of the message
    bool reads;         // whether a file was asked for
  } cases[] = {
      {"void main() {}\n\n#include \"missing.glsl\"\n", "main.glsl:3: ", true},
      {"#include \"sub/a.glsl\"\n", "main.glsl:1: ", false},
      {"#include \"../a.glsl\"\n", "main.glsl:1: ", false},
      {"#include \"../shaders/a.glsl\"\n", "main.glsl:1: ", false},
      {"#include \"/etc/a.glsl\"\n", "main.glsl:1: ", false},
      {"#include \"sub\\a.glsl\"\n", "main.glsl:1: ", false},
      {"#include \"..glsl\"\n", "main.glsl:1: ", false},
      {"#include \".glsl\"\n", "main.glsl:1: ", false},
      {"#include \"a.txt\"\n", "main.glsl:1: ", false},
      {"#include \"a\"\n", "main.glsl:1: ", false},
      {"#include \"\"\n", "main.glsl:1: ", false},
      {"\n#include a.glsl\n", "main.glsl:2: ", false},
      {"#include \"a.glsl\" x\n", "main.glsl:1: ", false},
      {"#include \"a.glsl\n", "main.glsl:1: ", false},
      {"#include <a.glsl>\n", "main.glsl:1: ", false},
      {"#include\n", "main.glsl:1: ", false},
      // In an included file: its own name and line, then where it was included.
      {"\n#include \"broken.glsl\"\n", "broken.glsl:2: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Folder folder = Shaders();
    std::string error;
    EXPECT_FALSE(ExpandShaderIncludes("main.glsl", c.source, folder.Reader(), &error).has_value());
    EXPECT_EQ(error.rfind(c.place, 0), 0u) << error;
    if (!c.reads) {
      EXPECT_EQ(folder.reads, 0) << "a refused name is never looked up";
    }
  }
  Folder folder = Shaders();
  std::string error;
  ExpandShaderIncludes("main.glsl", "\n#include \"broken.glsl\"\n", folder.Reader(), &error);
  EXPECT_NE(error.find("gone.glsl"), std::string::npos) << error;
  EXPECT_NE(error.find("main.glsl:2"), std::string::npos) << error;
}

TEST(ShaderIncludes, NamesOfTheShaderFolderOnly) {
  for (const char* good : {"a.glsl", "sdf_texel.glsl", "line-band.glsl", "v2.part.glsl", "A9.glsl"}) {
    EXPECT_TRUE(IsShaderIncludeName(good)) << good;
  }
  for (const char* bad : {"", ".glsl", "a.glsl/", "a/b.glsl", "../a.glsl", "a..glsl", ".a.glsl", "a.GLSL", "a glsl",
                          "a.glsl ", "C:a.glsl", "a\\b.glsl", "a.glsl.txt", "~a.glsl"}) {
    EXPECT_FALSE(IsShaderIncludeName(bad)) << bad;
  }
}

// f<i>.glsl, the name of the i-th file of a chain.
std::string ChainFile(int i) {
  std::string name = "f";
  name.append(std::to_string(i)).append(".glsl");
  return name;
}

// A chain of files in which f0.glsl includes f1.glsl, which includes
// f2.glsl, ..., down to f<length>.glsl, which includes nothing.
Folder Chain(int length) {
  Folder folder;
  for (int i = 0; i < length; ++i) {
    std::string text = "#include \"";
    text.append(ChainFile(i + 1)).append("\"\n");
    folder.files[ChainFile(i)] = text;
  }
  folder.files[ChainFile(length)] = "float F() { return 0.0; }\n";
  return folder;
}

TEST(ShaderIncludes, AChainTooDeepIsRefused) {
  std::string error;
  Folder deep = Chain(40);
  EXPECT_FALSE(ExpandShaderIncludes("main.glsl", "#include \"f0.glsl\"\n", deep.Reader(), &error).has_value());
  EXPECT_FALSE(error.empty());
  Folder shallow = Chain(10);
  const auto out = ExpandShaderIncludes("main.glsl", "#include \"f0.glsl\"\n", shallow.Reader(), &error);
  ASSERT_TRUE(out.has_value()) << error;
  EXPECT_EQ(Count(*out, "float F()"), 1u);
}

// On the GPU: shaders read from a content folder of files.
class ShaderIncludeGpuTest : public ::testing::Test {
 protected:
  ShaderIncludeGpuTest() : dir_(test::MakeTempDir("shader-includes")), assets_(dir_) {
    std::filesystem::create_directories(dir_ / "shaders");
  }
  ~ShaderIncludeGpuTest() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& file, const std::string& text) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(dir_ / "shaders" / file, Bytes(text.begin(), text.end()), &error)) << error;
  }
  std::shared_ptr<Shader> Compile(const std::string& name) {
    std::string error;
    auto source = LoadShaderSource(assets_, name, &error);
    EXPECT_TRUE(source.has_value()) << error;
    return engine_->gpu()->CompileShader(name, source.value_or(""));
  }

  test::TestEngine engine_{{.gpu = true, .width = 8, .height = 8}};
  std::filesystem::path dir_;
  AssetStore assets_;
};

// The vertex stage of a band, included by the tinted shader below.
constexpr const char* kBandVertex = R"(#ifdef VERTEX
in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
#endif
)";

TEST_F(ShaderIncludeGpuTest, AShaderWithIncludesCompilesAndDraws) {
  Write("band.glsl", kBandVertex);
  Write("tint.glsl", "vec4 Tint() { return vec4(64.0, 128.0, 192.0, 255.0) / 255.0; }\n");
  Write("pass.glsl",
        "#include \"tint.glsl\"\n#ifdef FRAGMENT\nout vec4 fragColor;\n"
        "void main() { fragColor = Tint(); }\n#endif\n");
  Write("drawn.glsl",
        "#include \"band.glsl\"\n#include \"tint.glsl\"\n#ifdef FRAGMENT\nout vec4 fragColor;\n"
        "void main() { fragColor = Tint(); }\n#endif\n");
  auto drawn = Compile("drawn");
  EXPECT_TRUE(drawn->valid()) << drawn->log();
  auto pass = std::make_shared<Material>(Compile("pass"), "pass");
  ASSERT_TRUE(pass->valid()) << pass->pass(0).log();
  RenderTarget rt(2, 2, "tinted");
  engine_->gpu()->Blit(*pass, rt);
  CpuTexture cpu(2, 2);
  cpu.ReadPixels(rt, 0, 0, 2, 2, 0, 0);
  const Rgba8 c = Unpack(cpu.At(1, 1));
  EXPECT_EQ(c.r, 64);
  EXPECT_EQ(c.g, 128);
  EXPECT_EQ(c.b, 192);
}

// "<source>:<line>" as the compile log gives a place (Mesa: "1:3(5): error").
bool LogNames(const std::string& log, int source, int line) {
  const std::regex place("(^|[^0-9])" + std::to_string(source) + ":" + std::to_string(line) + "[(:]");
  return std::regex_search(log, place);
}

TEST_F(ShaderIncludeGpuTest, CompileErrorsGiveTheLineOfTheirOwnFile) {
  struct Case {
    const char* name;
    const char* include;  // band.glsl
    const char* source;
    int source_, line;  // where the log must place the error
  } cases[] = {
      // An error in the included file: its source number and own line.
      {"in the include", "#ifdef FRAGMENT\nfloat F() {\n  return undefinedThing;\n}\n#endif\n",
       "#include \"band.glsl\"\n#ifdef FRAGMENT\nout vec4 fragColor;\nvoid main() { fragColor = vec4(F()); }\n#endif\n",
       1, 3},
      // An error after an include in the same section.
      {"after an include", "float F() { return 1.0; }\n",
       "#ifdef FRAGMENT\n#include \"band.glsl\"\nout vec4 fragColor;\nvoid main() { fragColor = vec4(nope); "
       "}\n#endif\n",
       0, 4},
      // An error in the fragment stage after a vertex section that holds an
      // include: the fragment compile skips the vertex section.
      {"after a skipped section with an include", kBandVertex,
       "// a band\n#ifdef VERTEX\n#include \"band.glsl\"\n#endif\n\n#ifdef FRAGMENT\nout vec4 fragColor;\n"
       "void main() { fragColor = vec4(nope); }\n#endif\n",
       0, 8},
      // No include at all: the loader's own lines do not count.
      {"no include", "", "\n\n#ifdef FRAGMENT\nout vec4 fragColor;\nvoid main() { fragColor = vec4(nope); }\n#endif\n",
       0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("band.glsl", c.include);
    Write("bad.glsl", c.source);
    auto shader = Compile("bad");
    EXPECT_FALSE(shader->valid());
    EXPECT_TRUE(LogNames(shader->log(), c.source_, c.line)) << shader->log();
  }
}

TEST_F(ShaderIncludeGpuTest, AFailedShaderSaysWhichFileEachSourceNumberIs) {
  Write("helper.glsl", "float H() { return oops; }\n");
  Write("user.glsl",
        "#include \"helper.glsl\"\n#ifdef FRAGMENT\nout vec4 fragColor;\n"
        "void main() { fragColor = vec4(H()); }\n#endif\n");
  auto shader = Compile("user");
  EXPECT_FALSE(shader->valid());
  EXPECT_NE(shader->log().find("1: helper.glsl"), std::string::npos) << shader->log();
}

TEST_F(ShaderIncludeGpuTest, AMissingIncludeNamesTheShaderTheLineAndTheFile) {
  Write("user.glsl", "// uses a helper\n#include \"helper.glsl\"\n");
  std::string error;
  EXPECT_FALSE(LoadShaderSource(assets_, "user", &error).has_value());
  EXPECT_EQ(error.rfind("user.glsl:2: ", 0), 0u) << error;
  EXPECT_NE(error.find((dir_ / "shaders" / "helper.glsl").string()), std::string::npos) << error;
  // Through the engine's loader: an invalid shader, no crash.
  AssetStore store(dir_);
  Gpu gpu(store);
  EXPECT_FALSE(gpu.LoadShader("user")->valid());
}

}  // namespace
}  // namespace sb::platform
