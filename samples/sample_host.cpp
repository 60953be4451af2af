/*
 * Turns a sample's command line into one of two runs. Run parses the arguments, then either hands
 * the sample's build function to the desktop window loop or steps the engine offscreen itself,
 * where the sample's script also gets its turn. The helpers below it serve the build functions and
 * scripts. ScreenPoint and WorldPoint look the main camera up at each call, so a build must have
 * added one, as AddMainCamera does, before Stroke can aim a finger.
 */
#include "sample_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/backends/headless/headless_gl.h"
#include "platform/io/asset_store.h"
#include "platform/io/image_file.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#if SB_SAMPLES_DESKTOP
#include "platform/backends/sdl/desktop.h"
#endif

namespace sb::samples {
namespace {

// Both numbers must be read and lie in 1 to 8192. The outputs may already be overwritten when this
// returns false, so the caller must not go on with them.
bool ParseSize(const char* text, int* w, int* h) {
  return std::sscanf(text, "%dx%d", w, h) == 2 && *w > 0 && *h > 0 && *w <= 8192 && *h <= 8192;
}

// The whole text must be a number: "90" passes, while "", "90x" and "0" do not. A value too large
// for long comes back from strtol as its maximum, which the upper bound refuses.
bool ParseCount(const char* text, int* n) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > 1000000) return false;
  *n = static_cast<int>(v);
  return true;
}

#if SB_SAMPLES_DESKTOP
// A variable that is set but empty counts as no display.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}
#endif

int RunHeadless(const Sample& sample, int width, int height, int frames, const std::string& shot) {
  std::string error;
  // Declared before the engine, so it is destroyed after it: the context outlives the engine on
  // every return path.
  auto gl = platform::HeadlessGl::Create(width, height, &error);
  if (!gl) {
    std::fprintf(stderr, "%s: %s\n", sample.name, error.c_str());
    return 1;
  }
  platform::EngineConfig config;
  config.screen = {width, height};
  config.contentDirectory = platform::AssetStore::DefaultRoot();
  config.analyticsFile = false;
  platform::Engine engine(config);
  gl->AttachTo(engine);
  if (!sample.build(engine, &error)) {
    std::fprintf(stderr, "%s: %s\n", sample.name, error.c_str());
    return 1;
  }
  for (int f = 0; f < frames; ++f) {
    // The script runs before the step, so at f = 60 exactly 60 frames, one simulated second, have
    // passed.
    if (sample.script) sample.script(engine, f, frames);
    engine.Frame(1.0 / 60.0);
  }
  if (!shot.empty() && !platform::WritePng(shot, width, height, gl->ReadScreen(), &error)) {
    std::fprintf(stderr, "%s: %s\n", sample.name, error.c_str());
    return 1;
  }
  engine.Shutdown();
  return 0;
}

}  // namespace

int Run(int argc, char** argv, const Sample& sample) {
  bool headless = false;
  int width = 540, height = 960, frames = 0;
  bool sizeGiven = false;
  std::string shot;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Only a peek at the next argument; the branches that use it skip it with their own ++i.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    const bool takesValue =
        std::strcmp(a, "--screen") == 0 || std::strcmp(a, "--frames") == 0 || std::strcmp(a, "--screenshot") == 0;
    if (takesValue && value == nullptr) {
      std::fprintf(stderr, "%s: %s needs a value\n", sample.name, a);
      return 2;
    }
    if (std::strcmp(a, "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(a, "--screen") == 0) {
      if (!ParseSize(value, &width, &height)) {
        std::fprintf(stderr, "%s: --screen wants WxH, for example 540x960\n", sample.name);
        return 2;
      }
      sizeGiven = true;
      ++i;
    } else if (std::strcmp(a, "--frames") == 0) {
      if (!ParseCount(value, &frames)) {
        std::fprintf(stderr, "%s: --frames wants a whole number from 1\n", sample.name);
        return 2;
      }
      ++i;
    } else if (std::strcmp(a, "--screenshot") == 0) {
      shot = value;
      ++i;
    } else {
      std::fprintf(stderr,
                   "%s: unknown argument '%s'\n"
                   "usage: %s [--screen WxH] [--headless] [--frames N] [--screenshot FILE.png]\n",
                   sample.name, a, sample.name);
      return 2;
    }
  }
#if SB_SAMPLES_DESKTOP
  if (!headless && HasDisplay()) {
    platform::DesktopOptions options;
    // Without --screen the window keeps the defaults of DesktopOptions; 540 by 960 above serves
    // the headless run.
    if (sizeGiven) {
      options.width = width;
      options.height = height;
    }
    options.title = sample.name;
    options.maxFrames = frames;
    options.screenshot = shot;
    options.dataDirectory = std::filesystem::temp_directory_path() / "sandblobs-samples";
    return platform::RunDesktop(options, sample.build);
  }
#else
  (void)headless;  // no window to open: always headless
  (void)sizeGiven;
#endif
  // Zero can only mean that --frames was absent, since ParseCount refuses it.
  return RunHeadless(sample, width, height, frames > 0 ? frames : sample.frames, shot);
}

platform::Camera* AddMainCamera(platform::Engine& engine) {
  platform::Node* node = engine.scene().CreateRoot("Main Camera");
  // WorldPoint's depth of 10 depends on this z; change the two together.
  node->localPosition = vec3(0.0f, 0.0f, -10.0f);
  platform::Camera* camera = node->AddComponent<platform::Camera>();
  camera->background = vec4(0.52f, 0.78f, 0.93f, 1.0f);
  return camera;
}

std::optional<nlohmann::json> LoadSceneFile(platform::Engine& engine, std::string* error) {
  std::optional<std::string> text = engine.assets().LoadText("scene.json", error);
  if (!text) return std::nullopt;
  nlohmann::json scene = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error yields a discarded value. Arrays and plain values are
  // refused too, because callers use value(), which throws on anything but an object.
  if (scene.is_discarded() || !scene.is_object()) {
    *error = engine.assets().Resolve("scene.json").string() + ": not a JSON object";
    return std::nullopt;
  }
  return scene;
}

// With first = 60 and last = 110 the finger goes down at 60, moves from 61 to 109 and lifts at
// 110. Keep first below last: if they are equal, the down branch wins and no lift is sent.
void Stroke(platform::Engine& engine, int frame, int first, int last, vec2 at) {
  if (frame < first || frame > last) return;
  const vec2 p = ScreenPoint(at);
  if (frame == first) {
    engine.input().FingerDown(1, p);
  } else if (frame == last) {
    engine.input().FingerUp(1, p);
  } else {
    engine.input().FingerMove(1, p);
  }
}

vec2 ScreenPoint(vec2 world) {
  const platform::Camera* cam = platform::Camera::Main();
  if (cam == nullptr) return vec2(0.0f);
  return vec2(cam->WorldToScreenPoint(vec3(world, 0.0f)));
}

vec2 WorldPoint(vec2 screen) {
  const platform::Camera* cam = platform::Camera::Main();
  if (cam == nullptr) return vec2(0.0f);
  // The camera sits at z = -10 looking along +z: the plane z = 0 is 10 away.
  return vec2(cam->ScreenToWorldPoint(vec3(screen, 10.0f)));
}

}  // namespace sb::samples
