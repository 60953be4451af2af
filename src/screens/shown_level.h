#pragma once
// The level number the screens show: the one being played (a replay's
// level while replaying), else the stored one; 0 without either.

#include "game/master.h"
#include "game/play_data.h"

namespace sb::screens {

inline int ShownLevel() {
  if (const game::Master* m = game::Master::instance; m != nullptr && game::PlayDataSP::control != nullptr) {
    return m->PlayedLevel();
  }
  return game::PlayDataSP::control != nullptr ? game::PlayDataSP::control->level : 0;
}

}  // namespace sb::screens
