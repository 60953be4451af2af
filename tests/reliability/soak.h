#pragma once
// Long play (the soak): the play scene on the headless GPU, with the real
// scene file and every level that exists, played for a long stretch of game
// time by a random player (fixed seed): strokes at random places and speeds,
// traces of the shown hint strokes, and the controls (play, hint, reset,
// skip, next) pressed at random moments. Each level gets its stretch in turn;
// a skip or a win moves the game on as it would for a player, and the next
// stretch starts on the next level of the list.
//
// Checked after every frame (a failure is a fault in the report):
//   - every particle position and velocity of every blob and rigid body, and
//     every blob centre, is finite;
//   - no blob is lost: the live lists change only at a level reset, and
//     then hold as many blobs as that level made the first time; a blob
//     stops being simulated only by the out-of-bounds rule (its centre
//     beyond 100 world units), a blob beyond it does stop, and no blob
//     centre leaves the side walls;
//   - the frame returned within the frame-time ceiling (and a watchdog ends
//     the process if a frame does not return within the hang limit);
//   - after each level load (three frames on, once the old level is freed),
//     the live C++ heap, the C allocator's bytes in use and the resident set
//     size of a level do not grow from one load of that level to the next,
//     once its first loads have warmed up (caches, pools, driver buffers).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sb::reliability {

/// One level of the soak: its number (what the save file stores), its
/// catalogue name and the file that the content folder plays for it.
struct SoakLevel {
  int number = 0;
  std::string name;
  std::filesystem::path file;
};

/// In a catalogue content folder (game::testing::MakeCatalogueContent): the
/// levels that exist, one number per distinct level file, in catalogue
/// order: each catalogue level written in content/levels, and each shared
/// fixture level at the first catalogue number it stands in for.
std::vector<SoakLevel> LevelsThatExist(const std::filesystem::path& content);

struct SoakOptions {
  /// A catalogue content folder.
  std::filesystem::path content;
  /// The levels to play, each for secondsPerLevel of game time.
  std::vector<SoakLevel> levels;
  double secondsPerLevel = 300.0;
  uint64_t seed = 1;
  /// How often the player presses hint, reset and skip, as a multiple of a
  /// patient player's rate (a hint about every 20 s, a reset every 25 s, a
  /// skip every 40 s of play); short soaks press more often.
  double pace = 1.0;
  int width = 540;
  int height = 960;
  /// A frame whose wall time is longer than this is a fault.
  double frameCeilingSeconds = 5.0;
  /// A frame that has not returned after this long ends the process.
  double hangSeconds = 120.0;
  /// Loads of a level that may still grow memory (its first ones).
  int warmupLoads = 2;
  /// Growth allowed after the warm-up, per measure.
  int64_t heapSlackBytes = 256 * 1024;
  int64_t mallocSlackBytes = 4 * 1024 * 1024;
  int64_t residentSlackKiB = 16 * 1024;
  /// Progress lines (nullptr: none).
  std::function<void(const std::string&)> log;
  /// Keep a hash of the world after every frame (SoakReport::frameHashes).
  bool recordHashes = false;
};

struct SoakReport {
  double gameSeconds = 0.0;
  int64_t frames = 0;
  double wallSeconds = 0.0;
  /// Level loads seen (new populations), wins, and the player's actions.
  int loads = 0, wins = 0, plays = 0, hints = 0, resets = 0, skips = 0, nexts = 0, strokes = 0, traces = 0;
  double slowestFrameSeconds = 0.0;
  std::string slowestFrameAt;
  int64_t peakResidentKiB = 0;
  int64_t firstHeapBytes = 0, lastHeapBytes = 0;
  int64_t firstResidentKiB = 0, lastResidentKiB = 0;
  /// Largest growth of a level's measure over its warmed-up baseline.
  int64_t worstHeapGrowthBytes = 0, worstMallocGrowthBytes = 0, worstResidentGrowthKiB = 0;
  /// One-time steps of the C allocator or resident set after a warm-up (the
  /// GL driver building a drawing state it had not needed before).
  int memorySteps = 0;
  /// What went wrong, in order (empty: nothing); at most the first 20.
  std::vector<std::string> faults;
  /// With recordHashes: after each frame, a hash of the bits of every blob
  /// and rigid body particle position, the level loaded and the screen.
  std::vector<uint64_t> frameHashes;

  std::string Summary() const;
};

/// Plays the soak (see the file comment). A scene that cannot be built or a
/// GL context that cannot be made is a fault too.
SoakReport RunSoak(const SoakOptions& options);

}  // namespace sb::reliability
