// The save loop driver of the crash-safe saving test: starts the progress
// store as the game does (it loads the save file in DATA_DIR, or creates it
// with the first-start values), writes "loaded <level> <coins> <haptics>
// <sound> <nbHint>" on standard output, then saves one record after another
// (SaveLoopValue of the loaded level + 1, + 2, ...) through PlayDataSP::Save
// for ever, writing "saved <i>" after each save has returned. The test kills
// it at random moments. Each line is one write(2) on the unbuffered standard
// output, so a line that was written before the kill reaches the test whole.
//
// Usage: sb_save_loop_driver DATA_DIR
// Exit status 2 for bad arguments, 1 when a save fails.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/play_data.h"
#include "platform/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "save_loop_values.h"

namespace {

void Say(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) _exit(1);  // the test went away
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sb_save_loop_driver DATA_DIR\n");
    return 2;
  }
  sb::platform::EngineConfig config;
  config.dataDirectory = argv[1];
  config.analyticsFile = false;
  sb::platform::Engine engine(config);
  auto* store = engine.scene().CreateRoot("PlayDataSP")->AddComponent<sb::game::PlayDataSP>();
  Say("loaded " + std::to_string(store->level) + " " + std::to_string(store->coins) + " " +
      std::to_string(store->hapticsOn ? 1 : 0) + " " + std::to_string(store->soundOn ? 1 : 0) + " " +
      std::to_string(store->nbHint));
  for (int32_t i = store->level + 1;; ++i) {
    const sb::game::PlayerData v = sb::reliability::SaveLoopValue(i);
    store->level = v.level;
    store->coins = v.coins;
    store->hapticsOn = v.hapticsOn;
    store->soundOn = v.soundOn;
    store->nbHint = v.nbHint;
    if (!store->Save()) return 1;
    Say("saved " + std::to_string(i));
  }
}
