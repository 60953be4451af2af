#pragma once
// The level number the screens show: the one being played (a replay's
// level while replaying), else the stored one; 0 without either.

#include <string>

#include "game/master.h"
#include "game/play_data.h"

namespace sb::screens {

inline int ShownLevel() {
  if (const game::Master* m = game::Master::instance; m != nullptr && game::PlayDataSP::control != nullptr) {
    return m->PlayedLevel();
  }
  return game::PlayDataSP::control != nullptr ? game::PlayDataSP::control->level : 0;
}

/// A level from outside the catalogue is being tried (the editor's Play).
inline bool InTry() { return game::Master::instance != nullptr && game::Master::instance->Trying(); }

/// The tried level's name as the in-game screen's pill shows it: at most
/// 16 characters (a longer name is cut, with "...").
inline std::string TryTitle() {
  std::string t = InTry() ? game::Master::instance->tryTitle() : std::string();
  if (t.size() > 16) {
    size_t cut = 13;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
    t = t.substr(0, cut) + "...";
  }
  return t;
}

}  // namespace sb::screens
