/*
 * Turns a level number into a level record and keeps the current one in `data`. Awake fills the
 * catalogue and must run before numbers are looked up, since an empty catalogue maps none of them.
 * Load picks the source: a custom level first, then a development level for numbers below 1,
 * otherwise a catalogue name whose record comes from the cache or the asset store. A refused load
 * leaves `data` null, and LoadOrStop then ends the process.
 */
#include "level/level_manager.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine.h"

namespace sb::level {

void StopGameWithLevelError(const std::string& message) {
  std::fprintf(stderr, "sandblobs: %s\n", message.c_str());
  std::fflush(stderr);
  std::exit(kLevelErrorExitStatus);
}

void LevelManager::Awake() {
  levelName = {"Level_0_R",   "Level_AAO_R", "Level_AAH_F", "Level_AAF_F", "Level_AAS_D", "Level_AAK_R",
               "Level_AAJ_R", "Level_AAQ_F", "Level_AAE_R", "Level_AAU_D", "Level_AAI_R", "Level_AAG_F",
               "Level_AAM_R", "Level_AAD_R", "Level_AAT_D", "Level_AAA_R", "Level_AAW_F", "Level_AAN_R",
               "Level_AAP_R", "Level_AAV_D", "Level_AAL_F", "Level_AAB_R", "Level_AAR_F"};
  nbLevelIntro = 3;
  // The three intro entries play once; the other 20 of the 23 names repeat.
  nbLevelLooping = static_cast<int32_t>(levelName.size()) - 3;
}

int LevelManager::CatalogueIndex(int level) const {
  if (level < 1 || nbLevelIntro < 0 || nbLevelLooping <= 0) return -1;
  // With 3 intro and 20 looping entries, level 3 gives index 2, level 23 gives 22, and level 24
  // wraps to 3.
  int64_t index =
      level <= nbLevelIntro ? int64_t{level} - 1 : (int64_t{level} - nbLevelIntro - 1) % nbLevelLooping + nbLevelIntro;
  if (index >= static_cast<int64_t>(levelName.size())) return -1;
  return static_cast<int>(index);
}

int LevelManager::LevelNumber(std::string_view name) const {
  // Levels 1 .. size() reach every catalogue entry once.
  for (int level = 1; level <= static_cast<int>(levelName.size()); ++level) {
    const int index = CatalogueIndex(level);
    if (index >= 0 && levelName[static_cast<size_t>(index)] == name) return level;
  }
  // 0 means not found, as real numbers start at 1.
  return 0;
}

LevelResult LevelManager::Record(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return LevelResult{it->second, ""};
  LevelResult result = LoadLevelAsset(engine().assets(), name);
  // Only successes are cached, so a refused file is read again on the next request.
  if (result.ok()) cache_.emplace(std::string(name), result.level);
  return result;
}

LevelResult LevelManager::Load(int level) {
  if (customLevel) {
    // Wins over every level number and is not checked here.
    data = customLevel;
    return LevelResult{data, ""};
  }
  if (level < 1) {
    // The development level: made anew at each load from the manager's own
    // fields; its authored tree is switched off so that it is neither shown
    // nor simulated.
    auto dev = std::make_shared<LevelData>();
    dev->gameType = editor_levelType;
    dev->initTemplate = editor_levelGO;
    if (editor_levelGO) editor_levelGO->activeSelf = false;
    dev->nbBlobsNeeded = 10;
    dev->cameraYMin = camYMin;
    // This record skips parsing, so the tree check is run directly.
    if (std::string problem = CheckLevel(*dev); !problem.empty()) {
      data.reset();
      return LevelResult{nullptr, "development level (editor_levelGO): " + problem};
    }
    data = dev;
    return LevelResult{data, ""};
  }
  const int index = CatalogueIndex(level);
  if (index < 0) {
    data.reset();
    return LevelResult{nullptr, "level " + std::to_string(level) + " has no catalogue entry (the catalogue holds " +
                                    std::to_string(levelName.size()) + " names)"};
  }
  LevelResult result = Record(levelName[static_cast<size_t>(index)]);
  // Null on failure, which drops the previous level.
  data = result.level;
  return result;
}

void LevelManager::LoadOrStop(int level) {
  LevelResult result = Load(level);
  if (!result.ok()) StopGameWithLevelError(result.error);
}

}  // namespace sb::level
