#include "game/play_data.h"

#include <cstdio>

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
  if (platform::FileExists(savePath)) {
    std::string error;
    if (LoadFromFile(&error)) return;
    // Keep the unreadable file for inspection and start afresh.
    const std::string keptPath = savePath + ".damaged";
    std::string renameError;
    if (platform::RenameFile(savePath, keptPath, &renameError)) {
      std::fprintf(stderr, "sandblobs: %s; kept as %s, progress starts again at level 1\n", error.c_str(),
                   keptPath.c_str());
    } else {
      std::fprintf(stderr,
                   "sandblobs: %s; it could not be kept aside (%s) and is replaced; progress starts again at level 1\n",
                   error.c_str(), renameError.c_str());
    }
  }
  SetValues(PlayerData::FirstStart());
  Save();
}

bool PlayDataSP::LoadFromFile(std::string* error) {
  // LoadSaveFile opens, reads and closes the file before it is interpreted.
  auto d = LoadSaveFile(savePath, error);
  if (!d) return false;
  SetValues(*d);
  return true;
}

bool PlayDataSP::Replace(const PlayerData& data) {
  const PlayerData before = Values();
  SetValues(data);
  if (Save()) return true;
  SetValues(before);
  return false;
}

bool PlayDataSP::Save() {
  std::string error;
  if (!WriteSaveFile(savePath, Values(), &error)) {
    std::fprintf(stderr, "sandblobs: progress not saved (level %d, %d hints stay in memory): %s\n", level, nbHint,
                 error.c_str());
    return false;
  }
  return true;
}

}  // namespace sb::game
