#include "game/play_data.h"

#include <cstdio>
#include <filesystem>

#include "platform/engine.h"
#include "platform/io/files.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::game {

void PlayDataSP::Awake() {
  // 1. The single-manager rule.
  if (!platform::ClaimSingleton(control, this)) return;
  // 2. The frame rate.
  engine().time().targetFrameRate = 60;
  // 3. The store survives scene changes by construction: the engine keeps
  //    one scene for the whole run. 4. is the claim above.
  // 5. and 6.
  SetPath();
  Load();
}

void PlayDataSP::OnDestroy() { platform::ReleaseSingleton(control, this); }

void PlayDataSP::SetPath() {
  basePath = engine().dataDirectory().string();
  // Without a data directory the file goes to the working directory, never
  // to the file system's root.
  if (basePath.empty()) basePath = ".";
  savePath = basePath + "/" + std::string(kSaveFileName);
}

void PlayDataSP::SetValues(const PlayerData& d) {
  level = d.level;
  coins = d.coins;
  hapticsOn = d.hapticsOn;
  soundOn = d.soundOn;
  nbHint = d.nbHint;
}

void PlayDataSP::Load() {
  std::string error;
  SaveFileProblem problem = SaveFileProblem::None;
  // LoadSaveFile opens, reads and closes the file before it is interpreted.
  if (auto d = LoadSaveFile(savePath, &error, &problem)) {
    SetValues(*d);
    return;
  }
  SetValues(PlayerData::FirstStart());
  if (problem == SaveFileProblem::Unreadable) {
    // The file may hold the player's progress: it stays where it is and is
    // never written over; this session plays from memory.
    memoryOnly_ = true;
    std::fprintf(stderr,
                 "sandblobs: %s; the save file is left as it is, and this session starts at level 1 and keeps its "
                 "progress in memory only\n",
                 error.c_str());
    return;
  }
  if (problem == SaveFileProblem::Damaged) {
    // Kept for inspection under a name of its own, and play starts afresh.
    std::filesystem::path kept;
    std::string renameError;
    if (platform::RenameAside(savePath, savePath + ".damaged", &kept, &renameError)) {
      std::fprintf(stderr, "sandblobs: %s; kept as %s, progress starts again at level 1\n", error.c_str(),
                   kept.string().c_str());
    } else {
      std::fprintf(stderr,
                   "sandblobs: %s; it could not be kept aside (%s) and is replaced; progress starts again at level 1\n",
                   error.c_str(), renameError.c_str());
    }
  }
  Save();
}

bool PlayDataSP::Replace(const PlayerData& data) {
  const PlayerData before = Values();
  SetValues(data);
  if (Save()) return true;
  SetValues(before);
  return false;
}

bool PlayDataSP::Save() {
  if (memoryOnly_) {
    saveFailed_ = true;  // said once, at the load
    return false;
  }
  std::string error;
  if (!WriteSaveFile(savePath, Values(), &error)) {
    saveFailed_ = true;
    std::fprintf(stderr, "sandblobs: progress not saved (level %d, %d hints stay in memory): %s\n", level, nbHint,
                 error.c_str());
    return false;
  }
  return true;
}

}  // namespace sb::game
