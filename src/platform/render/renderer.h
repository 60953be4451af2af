#pragma once
// Renderer: draws the scene into the screen framebuffer once per frame.
//   1. clear to the main camera's background (black without a camera);
//   2. the world: every running Renderable through the main camera (see
//      renderable.h for the order; neighbours in that order that draw a
//      mesh with the same material and texture go in one draw call,
//      MeshBatch); at a world scale below 1 into a target
//      of that share of the screen's size, then stretched (linear
//      filtering) over the screen;
//   3. the interface: every running Canvas in screen space, by the canvases'
//      sortingOrder, then creation order (see ui/canvas.h), always at the
//      screen's own resolution.
// It also keeps what renderables share: the built-in materials, a white
// texture and the fonts, all made on first use.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sb::platform {

class Engine;
class Font;
class Material;
class MeshBatch;
class ScaledTarget;
class Texture2D;

/// The built-in shaders, in content/shaders/.
enum class BuiltinShader {
  Sprite,     // sprite_default: _MainTex x vertex colour x _Color
  Line,       // line_default: vertex colour x _Color, feathered edges
  Text,       // text_sdf: distance atlas cut at 0.5, vertex colour x _Color
  Ui,         // ui_default: interface quads, rounded corners, optional _MainTex
  MeshUnlit,  // mesh_unlit: vertex colour x _Color
  MeshLit,    // mesh_lit: _Color shaded by the mesh normals (a dome lit from the upper left)
};

class Renderer {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Clears the screen, draws the world through the main camera, then the
  /// interface. Without a camera only the interface is drawn.
  void Render();
  /// Renderables drawn by the last Render (for tests and diagnostics).
  int lastDrawCount() const { return lastDrawCount_; }
  /// Draws the world at `scale` of the screen's width and height (clamped
  /// to 0.05 .. 1; 1, the default, draws it straight into the screen).
  void SetWorldScale(float scale);
  float worldScale() const { return worldScale_; }
  /// Pixels of the world's picture in the last Render (width x height).
  long long lastWorldPixels() const { return lastWorldPixels_; }

  /// The shared material of a built-in shader (invalid, and logged once, if
  /// its file is missing or does not compile).
  std::shared_ptr<Material> DefaultMaterial(BuiltinShader shader);
  /// A 1 x 1 white texture.
  std::shared_ptr<Texture2D> WhiteTexture();
  /// The font "fonts/<file>" of the content folder, read once; nullptr (and
  /// one log line) when it cannot be read.
  std::shared_ptr<Font> LoadFont(const std::string& file);
  /// The game's font, Comfortaa Bold.
  std::shared_ptr<Font> DefaultFont() { return LoadFont("Comfortaa-Bold.ttf"); }

 private:
  Engine& engine_;
  int lastDrawCount_ = 0;
  float worldScale_ = 1.0f;
  long long lastWorldPixels_ = 0;
  std::unique_ptr<ScaledTarget> worldTarget_;
  // One batch for each batched draw of a frame, in drawing order, so that
  // each keeps the buffers of the same objects from frame to frame.
  std::vector<std::unique_ptr<MeshBatch>> batches_;
  std::map<BuiltinShader, std::shared_ptr<Material>> materials_;
  std::map<std::string, std::shared_ptr<Font>> fonts_;
  std::shared_ptr<Texture2D> white_;
};

}  // namespace sb::platform
