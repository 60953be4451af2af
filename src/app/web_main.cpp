// The web game's entry point: the play scene on the page's canvas through the
// web backend, with the same controls and state object as the headless
// runner, and the current level's hint and solution strokes for the browser
// tests and benchmarks. The page address option ?level=N is for
// development: the game starts on level N as a replay, so the save file is
// never written by it (a shared link cannot cost a player their progress).
//
// A shared level's link, "#level=CODE": before the game starts, the code is
// decoded and its proof replayed on an engine of its own (the host's
// prelude: the loading screen shows the check, the page stays responsive);
// once it wins, the level is kept in the data folder's levels/ (IndexedDB,
// as the save file is). The page then says in one line that the level is in
// My levels, or why it was refused, and the fragment is taken off the
// address so that a reload does not open it again. The game, once built,
// hands the kept level to PlayScene::openOwnLevel where the scene has one.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/play_scene.h"
#include "app/shared_level_opening.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "level/level_manager.h"
#include "platform/backends/web/web_host.h"
#include "screens/settings_panel.h"
#include "screens/settings_rows.h"

namespace {

// The current level's recorded strokes of `group` ("Hint", or "Solution" of
// a Descent level), in play order: [{index, delay, points: [[x, y], ...]}]
// in world units (empty without them).
nlohmann::json LevelStrokes(const char* group) {
  nlohmann::json out = nlohmann::json::array();
  const auto& data = sb::level::LevelManager::data;
  if (!data || !data->initTemplate) return out;
  const sb::level::LevelNode* hint = data->initTemplate->FindChild(group);
  if (hint == nullptr) return out;
  for (int i = 0; i < hint->ChildCount(); ++i) {
    const sb::level::LevelNode* stroke = hint->Child(i);
    if (!stroke->activeSelf || !stroke->line) continue;
    nlohmann::json points = nlohmann::json::array();
    for (const auto& p : *stroke->line) points.push_back({p.x, p.y});
    int index = stroke->stroke ? stroke->stroke->strokeIndex : i;
    float delay = stroke->stroke ? stroke->stroke->timeBeforeStroke : 0.0f;
    out.push_back({{"index", index}, {"delay", delay}, {"points", std::move(points)}});
  }
  std::sort(out.begin(), out.end(),
            [](const nlohmann::json& a, const nlohmann::json& b) { return a["index"] < b["index"]; });
  return out;
}

// The replay of a shared level's proof plays in this folder (the page's
// memory, never stored): its win must not touch the player's progress.
constexpr const char* kProofScratch = "/tmp/sandblobs-proof";

// The level a link opened, kept for the game once it is built.
std::optional<sb::editor::OwnLevel> g_opened;

// The prelude that opens the link's level, or nullopt (no link, or a code
// refused at once: then the page is told straight away).
std::optional<sb::platform::WebPrelude> OpenLinkPrelude() {
  const std::string code = sb::platform::WebPageFragment("level");
  if (code.empty()) return std::nullopt;
  // Lives until the prelude is done.
  static std::optional<sb::app::SharedLevelOpening> opening;
  opening.emplace(code);
  if (opening->refused()) {
    sb::platform::ShowWebNotice(opening->Finish(sb::platform::kWebDataDirectory));
    sb::platform::ClearWebPageFragment();
    opening.reset();
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::remove_all(kProofScratch, ec);
  std::filesystem::create_directories(kProofScratch, ec);
  sb::platform::WebPrelude prelude;
  prelude.config = opening->ReplayConfig(kProofScratch, sb::platform::kWebContentDirectory);
  prelude.label = "Checking the shared level";
  prelude.start = [](sb::platform::Engine& engine) { return opening->Start(engine); };
  prelude.step = [](double* progress) {
    const bool done = opening->Step();
    // Counted up to the proof's own win frame (a replay that runs late
    // stays at 100 % meanwhile).
    *progress =
        std::min(1.0, static_cast<double>(opening->replay().frame + 1) / (opening->shared()->proof.wonFrame + 1));
    return done;
  };
  prelude.done = [] {
    sb::platform::ShowWebNotice(opening->Finish(sb::platform::kWebDataDirectory));
    sb::platform::ClearWebPageFragment();
    g_opened = opening->kept();
    opening.reset();
    std::error_code ec;
    std::filesystem::remove_all(kProofScratch, ec);
  };
  return prelude;
}

}  // namespace

int main() {
  const int replayLevel = sb::platform::WebPageOption("level", 0);

  // Lives as long as the page: the browser drives the frames after main.
  static std::optional<sb::app::PlayScene> scene;

  sb::platform::WebGame game;
  game.prelude = OpenLinkPrelude();
  game.build = [replayLevel](sb::platform::Engine& engine, std::string* error) {
    scene = sb::app::BuildPlayScene(engine, error);
    if (scene && replayLevel >= 1 && scene->refs.master != nullptr) {
      std::printf("?level=%d: a replay of level %d; the saved progress is left as it is\n", replayLevel, replayLevel);
      scene->refs.master->StartReplay(replayLevel);
    }
    if (scene && g_opened && scene->openOwnLevel) scene->openOwnLevel(*g_opened);
    return scene.has_value();
  };
  game.playing = [] {
    if (!scene || scene->refs.master == nullptr || scene->refs.master->uiManager == nullptr) return false;
    const std::string screen = scene->refs.master->uiManager->CurrentScreen();
    return screen == "ingame" || screen == "end";
  };

  game.writeState = [](nlohmann::json& state) {
    if (scene && scene->writeState) scene->writeState(state);
  };
  auto control = [](std::function<void()> sb::app::PlayScene::*member) {
    return [member] {
      if (scene && (*scene).*member) ((*scene).*member)();
    };
  };
  game.controls = {
      {"play", control(&sb::app::PlayScene::play)},     {"hint", control(&sb::app::PlayScene::hint)},
      {"reset", control(&sb::app::PlayScene::reset)},   {"skip", control(&sb::app::PlayScene::skip)},
      {"next", control(&sb::app::PlayScene::next)},     {"settings", control(&sb::app::PlayScene::settings)},
      {"levels", control(&sb::app::PlayScene::levels)}, {"back", control(&sb::app::PlayScene::back)}};
  // The settings panel's rows, tapped by name ("setting:sound").
  for (const sb::screens::SettingsRow& row : sb::screens::SettingsRows()) {
    game.controls["setting:" + row.name] = [name = row.name] {
      if (scene && scene->pressSetting) scene->pressSetting(name);
    };
  }
  game.queries = {{"hintStrokes", [] { return LevelStrokes("Hint"); }},
                  {"solutionStrokes", [] { return LevelStrokes("Solution"); }},
                  {"settings", [] {
                     // {open, <row>: value of each switch}
                     nlohmann::json out;
                     const sb::screens::SettingsPanel* panel = scene ? scene->refs.settingsPanel : nullptr;
                     out["open"] = panel != nullptr && panel->IsOpen();
                     if (panel != nullptr) {
                       for (const auto& v : panel->rows) {
                         if (v.row.kind == sb::screens::SettingsRow::Kind::Switch && v.row.get)
                           out[v.row.name] = v.row.get();
                       }
                     }
                     return out;
                   }}};
  return sb::platform::RunWebGame(std::move(game));
}
