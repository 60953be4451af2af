// The play scene refuses a scene.json with a missing or wrong value, naming
// the key, and builds nothing that runs: each case edits one value of the
// real content/scene.json.

#include <fstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "game/game_fixture.h"
#include "level/level_manager.h"
#include "platform/engine.h"
#include "support/gl_fixture.h"

namespace sb::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The keys are matched as parts of the message. Those that end in a reason, such as ": missing",
// fix the kind of refusal as well, while a bare path leaves the wording free.
TEST(SceneFileTest, AMissingOrWrongValueIsRefusedByItsKey) {
  struct Case {
    const char* key;  // the place the message must name
    std::function<void(json&)> edit;
  } cases[] = {
      {"game: missing", [](json& s) { s.erase("game"); }},
      {"hints: missing", [](json& s) { s.erase("hints"); }},
      {"terrain: missing", [](json& s) { s.erase("terrain"); }},
      {"game.zoneOutline.width", [](json& s) { s["game"]["zoneOutline"]["width"] = 0; }},
      {"game.blobCounter.color",
       [](json& s) {
         // Three components, where a colour with alpha has four.
         s["game"]["blobCounter"]["color"] = json::array({1, 1, 1});
       }},
      {"game.blobCounter.counterOffset", [](json& s) { s["game"]["blobCounter"]["counterOffset"] = "high"; }},
      {"game.blobCounter.fontSize: missing", [](json& s) { s["game"]["blobCounter"].erase("fontSize"); }},
      {"hints.stroke.arrowColor",
       [](json& s) {
         // Has all four components, so the count is right and the 2 is what must be refused.
         s["hints"]["stroke"]["arrowColor"] = json::array({0, 0, 2, 1});
       }},
      {"hints.stroke.dotSizes: unknown key", [](json& s) { s["hints"]["stroke"]["dotSizes"] = 1; }},
      {"hints.stroke.sortingOrder", [](json& s) { s["hints"]["stroke"]["sortingOrder"] = 1.5; }},
      {"hints: expected an object", [](json& s) { s["hints"] = 3; }},
  };
  const fs::path content = game::testing::MakeCatalogueContent("scene-file");
  const json original = json::parse(std::ifstream(game::testing::SourceContent() / "scene.json"));
  // Removed first, so that the writes below create a new file instead of opening the entry the
  // fixture put there.
  fs::remove(content / "scene.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A fresh copy for each case keeps the edits from adding up; otherwise an earlier fault could
    // be reported in place of this one.
    json edited = original;
    c.edit(edited);
    // The stream is a temporary and closes here, so the file is complete before the scene is built
    // from it.
    std::ofstream(content / "scene.json", std::ios::trunc) << edited.dump(2);

    const fs::path data = test::MakeTempDir("scene-file-data");
    platform::EngineConfig config;
    config.dataDirectory = data;
    config.contentDirectory = content;
    platform::Engine engine(config);
    std::string error;
    EXPECT_FALSE(BuildPlayScene(engine, &error).has_value());
    EXPECT_NE(error.find("scene.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
    engine.Frame(1.0 / 60.0);  // nothing half-built takes a step
    // This pointer is static and outlives the engine, so it is cleared to keep one case's level
    // from reaching the next.
    level::LevelManager::data.reset();
    fs::remove_all(data);
  }
  // Text cut off after a key cannot be made by editing a parsed document, so this case stands
  // outside the table. It must fail as bad JSON, before any key is looked up.
  std::ofstream(content / "scene.json", std::ios::trunc) << "{\"game\": ";
  const fs::path data = test::MakeTempDir("scene-file-data");
  platform::EngineConfig config;
  config.dataDirectory = data;
  config.contentDirectory = content;
  platform::Engine engine(config);
  std::string error;
  EXPECT_FALSE(BuildPlayScene(engine, &error).has_value());
  EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
  fs::remove_all(data);
  fs::remove_all(content);
}

}  // namespace
}  // namespace sb::app
