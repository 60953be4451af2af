// Crash-safe saving: the progress store is saved in a loop by a process that
// is killed with SIGKILL at random moments (fixed seed), many times over.
// After every kill the save file must hold one whole record that the process
// wrote (the last one it reported saved, or the one it was saving), never a
// damaged one, and the next start must read exactly that record (no
// ".damaged" file beside it).
//
// Two processes are killed: the save loop driver (sb_save_loop_driver,
// PlayDataSP::Save as fast as it goes, 200 kills), and the real headless game
// (sandblobs-cli run with --level and a script that takes a hint, so both the
// start-level write and the controller's Hint -> Save are cut short).

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "game/save_file.h"
#include "random.h"
#include "save_loop_values.h"
#include "support/gl_fixture.h"
#include "test_scale.h"

namespace sb::reliability {
namespace {

namespace fs = std::filesystem;
using game::PlayerData;
using std::chrono::microseconds;
using std::chrono::seconds;

std::string Describe(const PlayerData& d) {
  std::ostringstream s;
  s << "{level " << d.level << ", coins " << d.coins << ", haptics " << d.hapticsOn << ", sound " << d.soundOn
    << ", nbHint " << d.nbHint << "}";
  return s.str();
}

std::optional<PlayerData> ParseLoaded(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  int level = 0, coins = 0, haptics = 0, sound = 0, hints = 0;
  if (!(in >> word >> level >> coins >> haptics >> sound >> hints) || word != "loaded") return std::nullopt;
  return PlayerData{level, coins, haptics != 0, sound != 0, hints};
}

class SaveKillTest : public ::testing::Test {
 protected:
  SaveKillTest() : dir(test::MakeTempDir("save-kill")), save(dir / std::string(game::kSaveFileName)) {}
  ~SaveKillTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path Damaged() const { return fs::path(save.string() + ".damaged"); }
  fs::path Temporary() const { return fs::path(save.string() + ".tmp"); }

  fs::path dir;
  fs::path save;
};

TEST_F(SaveKillTest, EveryKillLeavesTheOldOrTheNewWholeRecordAndTheNextStartReadsIt) {
  constexpr int kKills = 200;
  Random random(0x5A4EB10B5ull);
  std::optional<PlayerData> onDisk;  // what the file held after the last kill
  int inFlight = 0, midWrite = 0, beforeLoad = 0;
  const auto started = std::chrono::steady_clock::now();

  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start({SB_SAVE_LOOP_DRIVER, dir.string()}, &error)) << error;
    // One kill in four at any moment of the start (the store's load, and the
    // first-start save on the first run); the rest inside the save loop.
    std::optional<PlayerData> loaded;
    if (random.Chance(0.25)) {
      SleepMicroseconds(random.Int(0, 15000));
    } else {
      std::string line;
      ASSERT_TRUE(child.ReadLine(seconds(20), &line)) << "the driver did not start";
      loaded = ParseLoaded(line);
      ASSERT_TRUE(loaded) << line;
      SleepMicroseconds(random.Int(0, 4000));
    }
    child.Kill();
    ASSERT_EQ(child.exitStatus(), std::nullopt) << "the driver ended by itself";
    ASSERT_EQ(child.signal(), SIGKILL);

    // What the driver reported before it died.
    int32_t lastSaved = -1;
    for (const std::string& line : child.DrainLines()) {
      if (!loaded) {
        loaded = ParseLoaded(line);
        ASSERT_TRUE(loaded) << line;
        continue;
      }
      int32_t i = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "saved %d", &i), 1) << line;
      lastSaved = i;
    }

    // The start read the record the previous kill left (or made the first-start one).
    if (loaded) {
      EXPECT_EQ(*loaded, onDisk.value_or(PlayerData::FirstStart()))
          << "the start read " << Describe(*loaded) << " from a file that held "
          << Describe(onDisk.value_or(PlayerData::FirstStart()));
    }
    ASSERT_FALSE(fs::exists(Damaged())) << "the start found the save file damaged";
    if (fs::exists(Temporary())) ++midWrite;

    // The file: the last record reported saved, or the one being saved when
    // the kill came (it may have been renamed into place unreported).
    if (!fs::exists(save)) {
      ASSERT_FALSE(onDisk) << "the save file is gone";
      ASSERT_FALSE(loaded) << "the store reported its start, but no save file exists";
      ++beforeLoad;
      continue;
    }
    ASSERT_EQ(fs::file_size(save), game::WritePlayerData(PlayerData::FirstStart()).size());
    std::string readError;
    const auto now = game::LoadSaveFile(save, &readError);
    ASSERT_TRUE(now) << readError;
    const PlayerData start = onDisk.value_or(PlayerData::FirstStart());
    const int32_t n = lastSaved >= 0 ? lastSaved : start.level;
    const PlayerData last = n == start.level ? start : SaveLoopValue(n);
    if (*now == last) {
      // The last record reported saved.
    } else if (loaded && *now == SaveLoopValue(n + 1)) {
      ++inFlight;
    } else {
      FAIL() << "the file holds " << Describe(*now) << ", the driver last saved " << Describe(last);
    }
    onDisk = *now;
  }

  // A last start reads the final record.
  ChildProcess child;
  std::string error, line;
  ASSERT_TRUE(child.Start({SB_SAVE_LOOP_DRIVER, dir.string()}, &error)) << error;
  ASSERT_TRUE(child.ReadLine(seconds(20), &line));
  child.Kill();
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(ParseLoaded(line), onDisk);
  EXPECT_FALSE(fs::exists(Damaged()));
  // The loop went on from kill to kill: each start resumed from the saved
  // level (a loop that restarted from the first-start values would stay near
  // level 1). How many saves fit between kills depends on the machine's load.
  EXPECT_GT(onDisk->level, kKills / 10);

  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "%d kills in %.1f s: last level saved %d; %d kills during a write (temporary file left), %d right after "
      "an unreported save, %d before the first save\n",
      kKills, took, onDisk->level, midWrite, inFlight, beforeLoad);
  RecordProperty("kills", kKills);
  RecordProperty("killsDuringAWrite", midWrite);
}

// The real headless game, killed at random moments of its run: the start
// writes --level into the save file, the store loads it, the script presses
// play and then the hint, which spends a free hint and saves. After each kill
// the file holds the previous record or one of the two the run writes.
TEST_F(SaveKillTest, TheHeadlessGameKilledDuringItsSavesLeavesAWholeRecord) {
  const int kKills = ByBuild(25, 8);
  const fs::path script = dir / "script.json";
  std::ofstream(script) << R"([{"t": 0.05, "do": "play"}, {"t": 0.1, "do": "hint"}])";
  fs::create_directories(dir / "data");
  const fs::path dataSave = dir / "data" / std::string(game::kSaveFileName);
  // Plenty of hints, so that every run's hint saves a new count.
  PlayerData onDisk{1, 17, true, false, 1000};
  std::string error;
  ASSERT_TRUE(game::WriteSaveFile(dataSave, onDisk, &error)) << error;
  const std::vector<std::string> argv = {SB_SANDBLOBS_CLI, "run", "--data-dir", (dir / "data").string(),
                                         "--level",        "1",   "--screen",   "108x192",
                                         "--seconds",      "0.3", "--script",   script.string()};

  // How long a whole run takes here, to spread the kills over it.
  ChildProcess timing;
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(timing.Start(argv, &error)) << error;
  ASSERT_TRUE(timing.Wait(seconds(60)));
  ASSERT_EQ(timing.exitStatus(), 0);
  const long runMicros = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - t0).count();
  std::string readError;
  auto after = game::LoadSaveFile(dataSave, &readError);
  ASSERT_TRUE(after) << readError;
  onDisk.nbHint -= 1;
  ASSERT_EQ(*after, onDisk) << "a whole run spends one hint";

  Random random(0xC0FFEEull);
  int cutShort = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ChildProcess child;
    ASSERT_TRUE(child.Start(argv, &error)) << error;
    SleepMicroseconds(random.Int(0, runMicros));
    child.Kill();
    if (child.exitStatus()) {
      ASSERT_EQ(*child.exitStatus(), 0) << "the run failed";
    } else {
      ++cutShort;
    }
    ASSERT_FALSE(fs::exists(dataSave.string() + ".damaged"));
    const auto now = game::LoadSaveFile(dataSave, &readError);
    ASSERT_TRUE(now) << readError;
    PlayerData spent = onDisk;
    spent.nbHint -= 1;
    ASSERT_TRUE(*now == onDisk || *now == spent)
        << "the file holds " << Describe(*now) << " after a run that started from " << Describe(onDisk);
    onDisk = *now;
  }
  // The next start reads what the kills left: a whole run goes on from it.
  ChildProcess last;
  ASSERT_TRUE(last.Start(argv, &error)) << error;
  ASSERT_TRUE(last.Wait(seconds(60)));
  EXPECT_EQ(last.exitStatus(), 0);
  auto final = game::LoadSaveFile(dataSave, &readError);
  ASSERT_TRUE(final) << readError;
  onDisk.nbHint -= 1;
  EXPECT_EQ(*final, onDisk);
  std::printf("%d kills of the headless game (%d before it ended; a run takes %.2f s)\n", kKills, cutShort,
              static_cast<double>(runMicros) / 1e6);
}

}  // namespace
}  // namespace sb::reliability
