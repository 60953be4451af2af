#pragma once
// Test support for the game flow: a content folder that holds a level for
// every catalogue name, a screen flow that records what the controller asks
// of it, and the play scene built in an engine of its own.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "game/screen_flow.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"

namespace sb::game::testing {

/// The source tree's content folder.
std::filesystem::path SourceContent();

/// A new content folder under the temporary folder: links to content/'s
/// scene.json, shaders and fonts, and for each of the 23 catalogue names the
/// level of content/levels, or, where that level is not written yet, the
/// shared fixture level of the same type (tests/fixtures/levels, chosen by
/// the name's last letter). `without` names levels to leave out.
std::filesystem::path MakeCatalogueContent(const std::string& tag, const std::vector<std::string>& without = {});

/// A level of tests/fixtures/levels, parsed.
nlohmann::json FixtureLevel(const std::string& file);

/// A new content folder under the temporary folder, as above, with `level`
/// under every catalogue name.
std::filesystem::path MakeContentWithEveryLevel(const std::string& tag, const nlohmann::json& level);

/// Writes a save file with `level` and `nbHint` (other values as at a first
/// start) into `dataDir`.
void WriteProgress(const std::filesystem::path& dataDir, int level, int nbHint);

/// Records the controller's and the goals' calls; CurrentScreen follows them.
class RecordingScreenFlow : public ScreenFlow {
 public:
  std::vector<std::string> calls;
  std::string screen = "none";
  int counterShown = 0;

  void SetScreenIn() override { Record("SetScreenIn", "start"); }
  void SetScreenInGame() override { Record("SetScreenInGame", "ingame"); }
  void SetScreenOutPart1() override { Record("SetScreenOutPart1", "end"); }
  void SetScreenOutPart2() override { calls.push_back("SetScreenOutPart2"); }
  void ShowBlobCounter() override {
    calls.push_back("ShowBlobCounter");
    ++counterShown;
  }
  void HideBlobCounter() override {
    calls.push_back("HideBlobCounter");
    --counterShown;
  }
  void TakeHint() override { calls.push_back("TakeHint"); }
  std::string CurrentScreen() const override { return screen; }
  HintButtonState HintButton() const override { return {screen == "ingame", std::nullopt, false, false}; }
  int Count(const std::string& call) const;

 private:
  void Record(const char* call, const char* shows) {
    calls.push_back(call);
    screen = shows;
  }
};

/// The play scene with its own engine (1080 x 1920, frames of 1/60 s).
class PlaySceneFixture {
 public:
  struct Options {
    std::filesystem::path content;  // empty: SourceContent()
    bool gpu = false;
    int width = 1080;
    int height = 1920;
    /// Progress written before the scene is built (none: a first start).
    std::optional<int> level;
    int nbHint = 3;
    /// Hand the recording screen flow to the controller and the goals.
    bool recordScreens = true;
  };
  explicit PlaySceneFixture(Options options);
  ~PlaySceneFixture();

  platform::Engine& engine() { return *engine_; }
  app::PlayScene& scene() { return *scene_; }
  const app::SceneRefs& refs() const { return scene_->refs; }
  RecordingScreenFlow& screens() { return screens_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  platform::HeadlessGl* gl() { return gl_.get(); }

  void Frames(int n);
  /// Design event texts and publisher events ("gameStarted 00012",
  /// "gameFinished 00012 12 true") in the order sent; a replay's reports
  /// end in " replay".
  std::vector<std::string> Reports() const;
  /// The level stored in the save file, as the file says.
  int SavedLevel() const;
  int SavedHints() const;

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<platform::HeadlessGl> gl_;
  std::unique_ptr<platform::Engine> engine_;
  std::optional<app::PlayScene> scene_;
  RecordingScreenFlow screens_;
};

}  // namespace sb::game::testing
