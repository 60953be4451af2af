/*
 * Builds real blobs and boxes for the presentation tests, and a throwaway content folder for
 * whole-scene ones. A BodyScene first creates the store and the physics world, then each spawn
 * assembles a template, instantiates it and initialises the copy by hand, so a test can inspect
 * the result without running a frame. The physics lists are static and shared between tests, so
 * the scene empties them when it ends.
 */
#include "presentation_fixture.h"

#include <gtest/gtest.h>

#include "level/level_manager.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "terrain/sdf_read_write.h"

namespace sb::presentation::testing {
namespace fs = std::filesystem;

fs::path SourceContent() { return SB_CONTENT_DIR; }

fs::path PresentationLevel(const std::string& name) { return fs::path(SB_PRESENTATION_LEVELS) / name; }

BodyScene::BodyScene(test::TestEngine::Options options) : engine_(options) {
  platform::Scene& scene = engine_->scene();
  platform::Node* store = scene.CreateRoot("SDF_ReadWrite");
  // The node is switched off before the component is added, so the store never sits on an active
  // node.
  store->SetActive(false);
  store->AddComponent<terrain::SDF_ReadWrite>();
  scene.CreateRoot("PhysicsManager")->AddComponent<physics::PhysicsManager>();
}

// This body runs before the member `engine_` is destroyed, so the static lists are emptied while
// their bodies still exist and pass no pointers on to the next test.
BodyScene::~BodyScene() {
  physics::PhysicsManager::blobs.clear();
  physics::PhysicsManager::rigids.clear();
}

physics::Blob* BodyScene::SpawnBlob(vec2 center, float radius, bool volume, int nbLoops) {
  platform::Scene& scene = engine_->scene();
  platform::Node* t = scene.CreateTemplate("Blob template");
  t->AddComponent<physics::Blob>();
  auto* rend = t->AddComponent<BlobRenderer>();
  platform::Node* body = t->CreateChild("Body");
  rend->bodyTrans = body;
  rend->mF = body->AddComponent<platform::MeshFilter>();
  body->AddComponent<platform::MeshRenderer>();
  rend->eye1Trans = t->CreateChild("Eye1");
  rend->eye2Trans = t->CreateChild("Eye2");
  rend->eye1Rend = rend->eye1Trans->AddComponent<platform::SpriteRenderer>();
  rend->eye2Rend = rend->eye2Trans->AddComponent<platform::SpriteRenderer>();
  rend->volume = volume;
  rend->nbLoops = nbLoops;

  // The renderer's references and settings are filled in on the template, before it is copied. The
  // body returned is the copy's, not the template's.
  platform::Node* copy = scene.Instantiate(*t, nullptr);
  copy->name = "Blob " + std::to_string(spawned_++);
  auto* blob = copy->GetComponent<physics::Blob>();
  blob->initialPos = center;
  blob->radius = radius;
  // Position, radius and the simulation switch are set before Init is called, so initialisation
  // sees the final values.
  blob->simulated = false;
  blob->Init();
  return blob;
}

physics::Rigid* BodyScene::SpawnBox(vec2 center, vec2 size, int nbPoints, float angleDegrees) {
  platform::Scene& scene = engine_->scene();
  platform::Node* t = scene.CreateTemplate("Rigid template");
  auto* rigid = t->AddComponent<physics::Rigid>();
  rigid->nbPoints = nbPoints;
  auto* mf = t->AddComponent<platform::MeshFilter>();
  t->AddComponent<platform::MeshRenderer>();
  t->AddComponent<RigidRenderer>()->mF = mf;
  platform::Node* copy = scene.Instantiate(*t, nullptr);
  auto* r = copy->GetComponent<physics::Rigid>();
  r->initialPosCM = center;
  r->initialAngle = angleDegrees;
  r->size = size;
  r->type = 0;
  r->simulated = false;
  r->Init();
  return r;
}

fs::path MakeContent(const std::string& tag, const fs::path& levelFile) {
  fs::path root = test::MakeTempDir("content-" + tag);
  const fs::path source = SourceContent();
  // These are links, so removing the folder afterwards deletes the links and leaves the source
  // content alone.
  for (const char* entry : {"scene.json", "sounds.json", "shaders", "fonts"})
    fs::create_symlink(source / entry, root / entry);
  fs::create_directories(root / "levels");
  // The catalogue's names, read from a manager made for the purpose.
  level::LevelManager names;
  names.Awake();
  // Every catalogue name leads to the same file, so whichever level the game picks, it loads
  // `levelFile`. create_symlink throws on a name that already exists, so the names must differ.
  for (const std::string& name : names.levelName) fs::create_symlink(levelFile, root / "levels" / (name + ".json"));
  return root;
}

}  // namespace sb::presentation::testing
