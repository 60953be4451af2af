// The web game's entry point: the play scene on the page's canvas through the
// web backend, with the same controls and state object as the headless
// runner, and the current level's hint and solution strokes for the browser
// tests and benchmarks. The page address option ?level=N is for
// development: the game starts on level N as a replay, so the save file is
// never written by it (a shared link cannot cost a player their progress).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/play_scene.h"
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

}  // namespace

int main() {
  const int replayLevel = sb::platform::WebPageOption("level", 0);

  // Lives as long as the page: the browser drives the frames after main.
  static std::optional<sb::app::PlayScene> scene;

  sb::platform::WebGame game;
  game.build = [replayLevel](sb::platform::Engine& engine, std::string* error) {
    scene = sb::app::BuildPlayScene(engine, error);
    if (scene && replayLevel >= 1 && scene->refs.master != nullptr) {
      std::printf("?level=%d: a replay of level %d; the saved progress is left as it is\n", replayLevel, replayLevel);
      scene->refs.master->StartReplay(replayLevel);
    }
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
