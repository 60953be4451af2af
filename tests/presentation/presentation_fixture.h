#pragma once
// Test support for the presentation: an engine with the two managers that a
// body needs to initialise (a terrain store node, kept inactive, and the
// physics world), blob and rigid templates carrying the real renderers, and
// the play scene over a content folder of chosen levels.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/play_scene.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/blob_renderer.h"
#include "presentation/rigid_renderer.h"
#include "support/gl_fixture.h"

namespace sb::presentation::testing {

/// The source tree's content folder.
std::filesystem::path SourceContent();

/// An engine (CPU only unless asked) with an inactive "SDF_ReadWrite" store
/// and a PhysicsManager, so that bodies can be initialised.
class BodyScene {
 public:
  explicit BodyScene(test::TestEngine::Options options = {});
  ~BodyScene();

  platform::Engine& engine() { return *engine_; }
  test::TestEngine& test() { return engine_; }

  /// A blob with a BlobRenderer (body node with mesh holder and renderer,
  /// two eye sprites), initialised at `center` with `radius`.
  physics::Blob* SpawnBlob(vec2 center, float radius, bool volume, int nbLoops);
  /// A rigid box of `size` with a RigidRenderer, at `center`, `angleDegrees`.
  physics::Rigid* SpawnBox(vec2 center, vec2 size, int nbPoints, float angleDegrees = 0.0f);

  static BlobRenderer& RendererOf(physics::Blob& b) { return *b.node().GetComponent<BlobRenderer>(); }
  static RigidRenderer& RendererOf(physics::Rigid& r) { return *r.node().GetComponent<RigidRenderer>(); }

 private:
  test::TestEngine engine_;
  int spawned_ = 0;
};

/// A content folder under the temporary folder: links to content/'s
/// scene.json, shaders and fonts, and every one of the 23 catalogue names
/// linked to `levelFile`. Removed by the caller.
std::filesystem::path MakeContent(const std::string& tag, const std::filesystem::path& levelFile);

/// A level of tests/presentation/levels.
std::filesystem::path PresentationLevel(const std::string& name);

}  // namespace sb::presentation::testing
