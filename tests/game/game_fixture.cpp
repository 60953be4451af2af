/*
 * Makes temporary content and data folders for tests and runs the play scene on them. The content
 * functions link the game's own scene, sounds, shaders and fonts and fill a fresh levels folder
 * with files the test chooses. The constructor writes any save file first, then creates the engine
 * and the scene, and puts the recording screen flow into the scene once it is built. After that
 * Frames moves the game on, and the readers turn analytics events and the save file on disk into
 * plain values to compare.
 */
#include "game/game_fixture.h"

#include <fstream>

#include <gtest/gtest.h>

#include "game/game_descent.h"
#include "game/master.h"
#include "game/save_file.h"
#include "level/level_manager.h"
#include "platform/io/asset_store.h"
#include "support/gl_fixture.h"

namespace sb::game::testing {
namespace fs = std::filesystem;

fs::path SourceContent() { return platform::AssetStore::DefaultRoot(); }

namespace {
// A test's content folder: the game's own content but for the levels.
fs::path ContentWithoutLevels(const std::string& tag) {
  const fs::path source = SourceContent();
  const fs::path dir = test::MakeTempDir("content-" + tag);
  for (const char* entry : {"scene.json", "sounds.json", "shaders", "fonts"}) {
    fs::create_symlink(source / entry, dir / entry);
  }
  // A real folder, not a link like its neighbours, so that levels written by a test stay out of
  // the source tree.
  fs::create_directories(dir / "levels");
  return dir;
}
}  // namespace

fs::path MakeCatalogueContent(const std::string& tag, const std::vector<std::string>& without) {
  const fs::path source = SourceContent();
  const fs::path dir = ContentWithoutLevels(tag);
  const fs::path fixtures = fs::path(SB_TEST_FIXTURES) / "levels";
  level::LevelManager catalogue;
  catalogue.Awake();  // fills the names
  for (const std::string& name : catalogue.levelName) {
    if (std::find(without.begin(), without.end(), name) != without.end()) continue;
    fs::path own = source / "levels" / (name + ".json");
    fs::path stand_in = fixtures / (name.back() == 'F'   ? "fit_zones.json"
                                    : name.back() == 'D' ? "descent_shaft.json"
                                                         : "reach_basic.json");
    fs::create_symlink(fs::exists(own) ? own : stand_in, dir / "levels" / (name + ".json"));
  }
  return dir;
}

nlohmann::json FixtureLevel(const std::string& file) {
  return nlohmann::json::parse(std::ifstream(fs::path(SB_TEST_FIXTURES) / "levels" / file));
}

fs::path MakeContentWithEveryLevel(const std::string& tag, const nlohmann::json& level) {
  const fs::path dir = ContentWithoutLevels(tag);
  level::LevelManager catalogue;
  catalogue.Awake();  // fills the names
  // Each stream is a temporary, closed at the end of its statement, so a level is fully written
  // before the next one starts.
  for (const std::string& name : catalogue.levelName) std::ofstream(dir / "levels" / (name + ".json")) << level.dump();
  return dir;
}

void WriteProgress(const fs::path& dataDir, int level, int nbHint) {
  PlayerData d = PlayerData::FirstStart();
  d.level = level;
  d.nbHint = nbHint;
  std::string error;
  // ASSERT_TRUE leaves only this function: the caller goes on after a failed write, with the test
  // marked as failed.
  ASSERT_TRUE(WriteSaveFile(dataDir / std::string(kSaveFileName), d, &error)) << error;
}

int RecordingScreenFlow::Count(const std::string& call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

PlaySceneFixture::PlaySceneFixture(Options options) {
  dataDir_ = test::MakeTempDir("play");
  if (options.level) WriteProgress(dataDir_, *options.level, options.nbHint);
  if (options.gpu) {
    std::string error;
    gl_ = platform::HeadlessGl::Create(options.width, options.height, &error);
    if (!gl_) ADD_FAILURE() << "headless GL: " << error;
  }
  platform::EngineConfig config;
  config.screen = {options.width, options.height};
  config.dataDirectory = dataDir_;
  config.contentDirectory = options.content.empty() ? SourceContent() : options.content;
  engine_ = std::make_unique<platform::Engine>(config);
  engine_->analytics().KeepAll(true);  // Reports() lists them all
  if (gl_) {
    gl_->AttachTo(*engine_);
  }
  std::string error;
  scene_ = app::BuildPlayScene(*engine_, &error);
  if (!scene_) {
    ADD_FAILURE() << error;
    // scene_ stays empty after this return, while scene() and refs() need it filled.
    return;
  }
  if (options.recordScreens) {
    // Wired as the presentation's screens would be, before the first frame.
    scene_->refs.master->uiManager = &screens_;
    scene_->refs.descent->uiManager = &screens_;
  }
}

PlaySceneFixture::~PlaySceneFixture() {
  // The scene goes before the engine it was built in, and the engine before the GL context
  // attached to it. Left to the members' own order, screens_ would go first, while the controller
  // and the goal still point to it. The level data is static, so it is cleared here or the next
  // test would see it.
  scene_.reset();
  engine_.reset();
  gl_.reset();
  level::LevelManager::data.reset();
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

void PlaySceneFixture::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(1.0 / 60.0);
}

std::vector<std::string> PlaySceneFixture::Reports() const {
  std::vector<std::string> out;
  for (const platform::AnalyticsEvent& e : engine_->analytics().events()) {
    const std::string replay = e.replay ? " replay" : "";
    if (e.sdk == "design") {
      out.push_back(e.event + replay);
      continue;
    }
    std::string s = e.event + " " + e.level.value_or("?");
    // The score loses its fraction: 12.9 is listed as 12.
    if (e.score) s += " " + std::to_string(static_cast<int>(*e.score));
    if (e.complete) s += *e.complete ? " true" : " false";
    out.push_back(s + replay);
  }
  return out;
}

int PlaySceneFixture::SavedLevel() const {
  std::string error;
  auto d = LoadSaveFile(dataDir_ / std::string(kSaveFileName), &error);
  EXPECT_TRUE(d) << error;
  // -1 marks an unreadable file, which has already failed the test above.
  return d ? d->level : -1;
}

int PlaySceneFixture::SavedHints() const {
  std::string error;
  auto d = LoadSaveFile(dataDir_ / std::string(kSaveFileName), &error);
  EXPECT_TRUE(d) << error;
  return d ? d->nbHint : -1;
}

}  // namespace sb::game::testing
