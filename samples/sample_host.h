#pragma once
// The entry point every sample shares, so that a sample file holds only
// what it shows: its scene and, for headless runs, a scripted finger.
//
//   <sample> [--screen WxH] [--headless] [--frames N] [--screenshot FILE.png]
//
// With a display (DISPLAY or WAYLAND_DISPLAY) and the desktop backend built,
// the sample opens a portrait window and runs until it is closed (or for N
// frames, then writes the last one to FILE.png); the mouse is a finger.
// With --headless, or without a display, it renders offscreen (EGL
// surfaceless) for N frames of exactly 1/60 s (default: the sample's own
// count), lets its script move the finger before each frame, and writes the
// last frame to FILE.png. Exit status: 0, 1 when no context can be made or
// the scene cannot be built, 2 for bad arguments.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "shared/math.h"

namespace sb::samples {

struct Sample {
  /// The program's name, for messages.
  const char* name = "sample";
  /// Builds the scene into the engine (the main camera included). False
  /// with a message in *error when it cannot.
  std::function<bool(platform::Engine&, std::string* error)> build;
  /// Headless runs: called before each frame `frame` of `frames`, to drive
  /// the fingers as a player would (may be empty).
  std::function<void(platform::Engine&, int frame, int frames)> script;
  /// Frames of a headless run without --frames.
  int frames = 60;
};

/// Parses the arguments and runs the sample (see the file comment).
int Run(int argc, char** argv, const Sample& sample);

/// The game's main camera: at (0, 0, -10), looking along +z at the plane
/// z = 0, over a sky-blue background.
platform::Camera* AddMainCamera(platform::Engine& engine);
/// The game's scene file (content/scene.json), parsed; nullopt with a
/// message in *error when it cannot be read.
std::optional<nlohmann::json> LoadSceneFile(platform::Engine& engine, std::string* error);
/// A scripted stroke of finger 1 at the world point `at`: down at frame
/// `first`, moved until frame `last`, where it is lifted; nothing outside.
void Stroke(platform::Engine& engine, int frame, int first, int last, vec2 at);

/// The screen point, in pixels from the bottom left, that shows the world
/// point (x, y, 0) through the main camera.
vec2 ScreenPoint(vec2 world);
/// The world point on the plane z = 0 under a screen point.
vec2 WorldPoint(vec2 screen);

}  // namespace sb::samples
