/*
 * Plays the real play scene headless with a seeded random player and collects every broken rule as
 * a fault in one report. RunSoak builds the engine and then repeats one cycle: the player sends
 * its input, the engine runs a frame under the watchdog, and the checker inspects the physics
 * world and, shortly after a level load, the memory. The player, the checker and the frame loop
 * share the report by reference. Input has to be sent before the frame and the checks made after
 * it, because the checker compares each frame with what it stored from the previous one.
 */
#include "soak.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "app/play_scene.h"
#include "game/master.h"
#include "game/play_data.h"
#include "game/save_file.h"
#include "game/screen_flow.h"
#include "heap_counter.h"
#include "hints/hint_player.h"
#include "level/level_manager.h"
#include "memory_baseline.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/gpu/gpu.h"
#include "platform/render/camera.h"
#include "random.h"
#include "support/gl_fixture.h"

namespace sb::reliability {
namespace fs = std::filesystem;
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Faults beyond this number are dropped, and reaching it also ends the level being played.
constexpr size_t kMaxFaults = 20;
/// The out-of-bounds rule's limit, world units.
constexpr float kOutOfBounds = 100.0f;
/// How far a blob centre may be past a side wall (contacts push the
/// particles back within a step), world units.
constexpr float kWallTolerance = 0.05f;
/// Frames after a level load before its memory is measured (the old level
/// is freed at the end of the frame, the terrain's CPU copy two frames on).
constexpr int kSampleDelayFrames = 3;

// Unused arguments are harmless, as printf ignores extras, but each placeholder must be a
// floating-point one, since whole numbers arrive here as double. Text past 255 characters is cut
// off.
std::string Format(const char* fmt, double a = 0, double b = 0, double c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

bool Finite(vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool AllFinite(const std::vector<vec2>& points) { return std::all_of(points.begin(), points.end(), Finite); }

// Ends the process when a frame does not return within the hang limit: a
// frame that never returns would otherwise hold the run until the test
// runner's own timeout, with nothing said about where it stuck.
class Watchdog {
 public:
  // The thread starts inside this initialiser, so thread_ has to stay the last member: the mutex,
  // the condition variable and the flags must exist before Watch touches them.
  explicit Watchdog(double hangSeconds) : hang_(hangSeconds), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      // The flag is set under the mutex, then the lock is dropped before the join, because Watch
      // needs the mutex to see the flag and leave.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Begin(const std::string& where) {
    std::lock_guard lock(mutex_);
    where_ = where;
    start_ = std::chrono::steady_clock::now();
    inFrame_ = true;
  }
  void End() {
    std::lock_guard lock(mutex_);
    inFrame_ = false;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      // Waiting releases the mutex, which lets Begin and End run. The 200 ms timeout makes this a
      // poll, so a hang is noticed about that long after the limit at the latest.
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      if (inFrame_ && std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() > hang_) {
        std::fprintf(stderr, "soak: the frame at %s has not returned after %.0f s: the game stopped responding\n",
                     where_.c_str(), hang_);
        std::fflush(stderr);
        // The stuck frame holds the main thread and cannot be unwound from here, so the whole
        // process is ended.
        std::abort();
      }
    }
  }
  const double hang_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool inFrame_ = false;
  std::string where_;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;
};

// FNV-1a over the bytes of values.
class Hash {
 public:
  template <class T>
  void Add(const T& value) {
    // Raw bytes are hashed, so 0.0 and -0.0 differ, as do any two floats one bit apart. T must
    // have no padding, whose bytes could vary between equal values; this is why vectors of points
    // have their own overload that adds x and y separately.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) h_ = (h_ ^ bytes[i]) * 0x100000001B3ull;
  }
  void Add(const std::vector<vec2>& points) {
    // The length goes in first so that moving a point from the end of one list to the start of the
    // next changes the hash.
    Add(points.size());
    for (const vec2& p : points) {
      Add(p.x);
      Add(p.y);
    }
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

std::string CurrentScreen(const app::PlayScene& scene) {
  const game::ScreenFlow* flow = scene.refs.master->uiManager;
  return flow != nullptr ? flow->CurrentScreen() : std::string("none");
}

// The random player. Strokes are paths of screen points (pixels, origin at
// the bottom left) below the in-game screen's top bar; the finger moves along
// them at a fixed speed, one move per frame.
class RandomPlayer {
 public:
  // The choices depend on the seed and on the state of the game, since the screen and the shown
  // hint decide which draws are made. Adding or reordering a draw changes everything a given seed
  // plays afterwards.
  RandomPlayer(uint64_t seed, double pace, platform::Engine& engine, const app::PlayScene& scene, SoakReport& report,
               std::function<void(const std::string&)> log)
      : random_(seed), pace_(pace), engine_(engine), scene_(scene), report_(report), log_(std::move(log)) {}

  bool idle() const { return !stroke_; }

  /// Acts before a frame.
  void Step() {
    // A stroke under way uses up the whole step, so no control is pressed while a finger is down.
    if (stroke_) {
      Advance();
      return;
    }
    const std::string screen = CurrentScreen(scene_);
    if (screen == "start") {
      // One chance in 40 per frame is a wait of 40 frames on average, about 0.7 s of game time.
      if (random_.Chance(1.0 / 40.0)) Press(scene_.play, report_.plays, "play");
    } else if (screen == "end") {
      if (random_.Chance(1.0 / 40.0)) Press(scene_.next, report_.nexts, "next");
    } else if (screen == "ingame") {
      // A higher pace presses more often: at pace 6 the hint has a chance of 1 in 200 per frame,
      // at pace 20 it is 1 in 60. Each draw is made only when the one before it failed, and at
      // most one action starts per frame.
      if (random_.Chance(pace_ / 1200.0)) return Press(scene_.hint, report_.hints, "hint");
      if (random_.Chance(pace_ / 1500.0)) return Press(scene_.reset, report_.resets, "reset");
      if (random_.Chance(pace_ / 2400.0)) return Press(scene_.skip, report_.skips, "skip");
      const hints::HintPlayer* hint = scene_.refs.hintPlayer;
      // The test for an empty list matters, because tracing takes the first point without
      // checking. When a hint is shown but this draw fails, an ordinary stroke may still begin.
      if (hint != nullptr && hint->strokeActive && !hint->oldPositions.empty() && random_.Chance(1.0 / 20.0)) {
        BeginTrace(hint->oldPositions);
      } else if (random_.Chance(1.0 / 25.0)) {
        BeginStroke();
      }
    }
  }

  /// Lifts every finger now.
  void Lift() {
    // Drops the rest of the path and lifts without the cancel flag, even for a stroke that was
    // going to end cancelled.
    if (!stroke_) return;
    engine_.input().FingerUp(1, finger_);
    if (secondFinger_) engine_.input().FingerUp(2, *secondFinger_);
    secondFinger_.reset();
    stroke_.reset();
  }

 private:
  struct Stroke {
    std::vector<vec2> path;
    size_t next = 1;
    float speed = 1.0f;  // pixels per frame
    size_t pauseAt = 0;  // waypoint to hold at (0: none)
    int pauseFrames = 0;
    bool cancel = false;
  };

  void Press(const std::function<void()>& control, int& count, const char* name) {
    // The player acts before the frame runs, so the press belongs to the next frame number.
    if (log_) log_(std::string("press ") + name + " at frame " + std::to_string(engine_.time().frameCount + 1));
    control();
    ++count;
  }

  vec2 RandomPoint() {
    const float w = static_cast<float>(engine_.screen().width), h = static_cast<float>(engine_.screen().height);
    return vec2(static_cast<float>(random_.Real(0.05, 0.95)) * w, static_cast<float>(random_.Real(0.04, 0.82)) * h);
  }
  // The limits are slightly wider than those of RandomPoint, so a stroke may run a little beyond
  // the area in which it can start.
  vec2 Clamp(vec2 p) const {
    const float w = static_cast<float>(engine_.screen().width), h = static_cast<float>(engine_.screen().height);
    return vec2(std::clamp(p.x, 0.02f * w, 0.98f * w), std::clamp(p.y, 0.02f * h, 0.84f * h));
  }

  // Sizes are fractions of the screen, so the play scales with it. The path has two to six points,
  // and the speed is drawn for a width of 540 pixels: a draw of 20 on a screen 270 wide gives 10
  // pixels per frame.
  void BeginStroke() {
    Stroke s;
    const float w = static_cast<float>(engine_.screen().width), h = static_cast<float>(engine_.screen().height);
    s.path.push_back(RandomPoint());
    const int waypoints = static_cast<int>(random_.Int(1, 5));
    for (int i = 0; i < waypoints; ++i) {
      const vec2 step(static_cast<float>(random_.Real(-0.3, 0.3)) * w, static_cast<float>(random_.Real(-0.2, 0.2)) * h);
      s.path.push_back(Clamp(s.path.back() + step));
    }
    s.speed = static_cast<float>(random_.Real(1.0, 40.0)) * w / 540.0f;
    if (random_.Chance(0.1)) {
      // The range starts at 1 because 0 means no pause, and ends at the last index of the path.
      s.pauseAt = static_cast<size_t>(random_.Int(1, waypoints));
      s.pauseFrames = static_cast<int>(random_.Int(5, 40));
    }
    s.cancel = random_.Chance(0.05);
    Begin(std::move(s));
    // The second finger goes down after the first and stays where it landed: no moves are sent for
    // it, and it is lifted together with the first.
    if (random_.Chance(0.05)) {
      secondFinger_ = RandomPoint();
      engine_.input().FingerDown(2, *secondFinger_);
    }
    ++report_.strokes;
  }

  // Follows the shown hint stroke from its dot, as a careful player would.
  void BeginTrace(const std::vector<vec3>& points) {
    // Without a main camera the points cannot be turned into pixels, so no stroke begins and
    // nothing is counted.
    const platform::Camera* cam = platform::Camera::Main();
    if (cam == nullptr) return;
    Stroke s;
    for (const vec3& p : points) {
      const vec3 screen = cam->WorldToScreenPoint(vec3(p.x, p.y, 0.0f));
      s.path.push_back(vec2(screen.x, screen.y));
    }
    // A hint of one point gets it twice, which gives the stroke the second waypoint that next = 1
    // expects. The finger then goes down and is lifted at the next step.
    if (s.path.size() < 2) s.path.push_back(s.path.front());
    s.speed = static_cast<float>(random_.Real(3.0, 12.0)) * static_cast<float>(engine_.screen().width) / 540.0f;
    Begin(std::move(s));
    ++report_.traces;
  }

  // Needs a path with at least one point. The first one is where the finger lands, so travel
  // starts with index 1.
  void Begin(Stroke s) {
    finger_ = s.path.front();
    engine_.input().FingerDown(1, finger_);
    stroke_ = std::move(s);
  }

  // Moves the finger one frame along the path and lifts it once the path and any pause are used
  // up. It must be called only while a stroke exists.
  void Advance() {
    Stroke& s = *stroke_;
    // The hold begins on the frame after the waypoint was reached. The loop below does not stop
    // there, so the finger may rest up to one frame's travel beyond it.
    if (s.pauseAt != 0 && s.next > s.pauseAt && s.pauseFrames > 0) {
      --s.pauseFrames;
      engine_.input().FingerMove(1, finger_);  // a still finger
      return;
    }
    float budget = s.speed;
    // The budget carries over corners: with 10 pixels to spend and a waypoint 4 away, the finger
    // passes it and goes 6 pixels along the next leg. Waypoints that coincide have length 0 and
    // take the first branch, so the division never sees a zero length.
    while (budget > 0.0f && s.next < s.path.size()) {
      const vec2 d = s.path[s.next] - finger_;
      const float len = Length(d);
      if (len <= budget) {
        finger_ = s.path[s.next++];
        budget -= len;
      } else {
        finger_ += d * (budget / len);
        budget = 0.0f;
      }
    }
    // With the pause at the last waypoint, the path is finished but the finger must stay down.
    // Later steps count the pause to zero, and the one after that falls through to the lift.
    if (s.next < s.path.size() || (s.pauseAt != 0 && s.pauseFrames > 0)) {
      engine_.input().FingerMove(1, finger_);
      return;
    }
    engine_.input().FingerUp(1, finger_, s.cancel);
    if (secondFinger_) engine_.input().FingerUp(2, *secondFinger_);
    secondFinger_.reset();
    stroke_.reset();
  }

  Random random_;
  const double pace_;
  platform::Engine& engine_;
  const app::PlayScene& scene_;
  SoakReport& report_;
  std::function<void(const std::string&)> log_;
  std::optional<Stroke> stroke_;
  vec2 finger_{0.0f};
  std::optional<vec2> secondFinger_;
};

// The checks after each frame (see soak.h).
class Checker {
 public:
  Checker(const SoakOptions& options, const app::PlayScene& scene, platform::Gpu& gpu, SoakReport& report)
      : options_(options), scene_(scene), gpu_(gpu), report_(report) {}

  void Fault(const std::string& what) {
    if (report_.faults.size() < kMaxFaults) report_.faults.push_back(where_ + ": " + what);
  }

  // The result is also the key for the blob counts and memory baselines, so levels missing from
  // the catalogue would share the entry "?".
  std::string LevelName() const {
    const game::Master* master = scene_.refs.master;
    const int index = scene_.refs.levelManager->CatalogueIndex(master->levelLoaded);
    return index >= 0 ? scene_.refs.levelManager->levelName[static_cast<size_t>(index)] : std::string("?");
  }

  // Checks the world as the frame left it. The order matters: transitions are compared with the
  // stored simulated flags before the loop below overwrites them.
  void AfterFrame(int64_t frame) {
    const std::vector<physics::Blob*>& blobs = physics::PhysicsManager::blobs;
    where_ = "frame " + std::to_string(frame) + " (" + LevelName() + ", level " +
             std::to_string(scene_.refs.master->levelLoaded) + ")";
    // A list with different blob pointers is taken as a level load. The old flags would then
    // describe other blobs, so the transition check is skipped for that frame.
    if (blobs != population_) {
      NewPopulation(blobs);
    } else {
      for (size_t k = 0; k < blobs.size(); ++k) CheckTransition(k, *blobs[k]);
    }
    const physics::PhysicsManager& world = *scene_.refs.physicsManager;
    for (size_t k = 0; k < blobs.size(); ++k) {
      const physics::Blob& b = *blobs[k];
      simulated_[k] = b.simulated;
      if (!AllFinite(b.lastPos) || !AllFinite(b.newPos) || !AllFinite(b.velocity) || !Finite(b.centerMass)) {
        Fault("blob " + std::to_string(k) + " has a position or velocity that is not finite");
        // Comparisons with NaN are false, so the position checks below could say nothing useful
        // about this blob.
        continue;
      }
      const bool out = std::abs(b.centerMass.x) > kOutOfBounds || std::abs(b.centerMass.y) > kOutOfBounds;
      // Applies only while the world is simulating. When it is not, a blob beyond the limit may
      // keep its flag.
      if (out && b.simulated && world.simulate) Fault("blob " + std::to_string(k) + " is out of bounds but simulated");
      // Blobs beyond the out-of-bounds limit are left out here, since the rule above covers them.
      if (!out && std::abs(b.centerMass.x) > world.boundaryWidth + kWallTolerance) {
        Fault("blob " + std::to_string(k) + " is past a side wall: centre x " + std::to_string(b.centerMass.x));
      }
    }
    for (size_t k = 0; k < physics::PhysicsManager::rigids.size(); ++k) {
      const physics::Rigid& r = *physics::PhysicsManager::rigids[k];
      if (!AllFinite(r.lastPos) || !AllFinite(r.newPos) || !Finite(r.lastPosCM) || !Finite(r.velocity) ||
          !std::isfinite(r.lastAngle) || !std::isfinite(r.angularVelocity)) {
        Fault("rigid " + std::to_string(k) + " has a position or velocity that is not finite");
      }
    }
    // The frame that sees the load already counts: a load seen after frame 50 sets 3 and drops to
    // 2 at once, so the sample is taken after frame 52. Another load in between starts the count
    // again.
    if (sampleIn_ > 0 && --sampleIn_ == 0) SampleMemory();
  }

 private:
  // One set of baselines per level, as levels differ in what they need. Only the C++ heap may not
  // step up, because the driver's memory is not part of it.
  struct LevelMemory {
    explicit LevelMemory(const SoakOptions& o)
        : heap(o.warmupLoads, o.heapSlackBytes, false),
          malloced(o.warmupLoads, o.mallocSlackBytes, true),
          residentKiB(o.warmupLoads, o.residentSlackKiB, true) {}
    int loads = 0;
    MemoryBaseline heap, malloced, residentKiB;
  };

  void NewPopulation(const std::vector<physics::Blob*>& blobs) {
    population_ = blobs;
    simulated_.assign(blobs.size(), false);
    for (size_t k = 0; k < blobs.size(); ++k) simulated_[k] = blobs[k]->simulated;
    ++report_.loads;
    const std::string name = LevelName();
    // emplace keeps an existing entry, so every later load is compared with the first count seen
    // for this level, not with the previous one.
    auto [it, first] = blobsOfLevel_.emplace(name, blobs.size());
    if (!first && it->second != blobs.size()) {
      Fault("the level made " + std::to_string(blobs.size()) + " blobs, " + std::to_string(it->second) +
            " when it was first loaded");
    }
    sampleIn_ = kSampleDelayFrames;
    sampleLevel_ = name;
  }

  // A blob may stop being simulated only by leaving the world. Stopping with its centre at (0,
  // -101) is accepted, while stopping at (3, -40) is a fault. Starting to be simulated is not
  // restricted.
  void CheckTransition(size_t k, const physics::Blob& b) {
    if (!simulated_[k] || b.simulated) return;
    const bool out = std::abs(b.centerMass.x) > kOutOfBounds || std::abs(b.centerMass.y) > kOutOfBounds;
    if (!out) {
      Fault("blob " + std::to_string(k) + " stopped being simulated inside the world, centre (" +
            std::to_string(b.centerMass.x) + ", " + std::to_string(b.centerMass.y) + ")");
    }
  }

  void SampleMemory() {
    if (sampleLevel_ != LevelName()) return;  // the level changed again meanwhile
    // The GL driver frees what the finished frames used (textures, buffers,
    // command storage) once their GPU work is done; wait for it, so that
    // work still in flight on the driver's threads is not counted as growth.
    gpu_.Finish();
    const int64_t heap = LiveHeapBytes(), malloced = MallocInUseBytes(), resident = ResidentKiB();
    // Zero stands for no sample yet, so the first figures come from the first measured load of the
    // run, whichever level it was.
    if (report_.firstHeapBytes == 0) {
      report_.firstHeapBytes = heap;
      report_.firstResidentKiB = resident;
    }
    report_.lastHeapBytes = heap;
    report_.lastResidentKiB = resident;
    // Builds the baselines from the options on the level's first sample and finds the same ones on
    // later loads, so a level's history lasts through visits to other levels.
    LevelMemory& m = memory_.try_emplace(sampleLevel_, options_).first->second;
    ++m.loads;
    if (options_.log) {
      options_.log(where_ +
                   Format(": load %.0f, heap %.0f KiB, malloc %.0f KiB", m.loads, static_cast<double>(heap) / 1024.0,
                          static_cast<double>(malloced) / 1024.0) +
                   Format(", resident %.0f KiB", static_cast<double>(resident)));
    }
    // The fourth argument is the number of bytes in one unit of the measure: the resident set is
    // in KiB, the other two in bytes.
    Check("live C++ heap", m.heap, heap, 1, report_.worstHeapGrowthBytes);
    Check("C allocator in use", m.malloced, malloced, 1, report_.worstMallocGrowthBytes);
    Check("resident set", m.residentKiB, resident, 1024, report_.worstResidentGrowthKiB);
  }

  // Only growth that was judged reaches worst; warm-up samples and the permitted step do not.
  // Messages are converted to KiB through unitBytes: 3145728 bytes of heap become 3072, and 3072
  // KiB of resident set stay 3072.
  void Check(const char* measure, MemoryBaseline& base, int64_t value, int64_t unitBytes, int64_t& worst) {
    switch (base.Sample(value)) {
      case MemoryBaseline::Verdict::kWarmup:
        return;
      case MemoryBaseline::Verdict::kStepped:
        ++report_.memorySteps;
        return;
      case MemoryBaseline::Verdict::kWithin:
        worst = std::max(worst, base.growth);
        return;
      case MemoryBaseline::Verdict::kGrew:
        worst = std::max(worst, base.growth);
        Fault(std::string(measure) + " grew by " + std::to_string(base.growth * unitBytes / 1024) + " KiB since " +
              (base.stepped() ? "its step up at an earlier load" : "the level's first loads") + " (allowed " +
              std::to_string(base.slack() * unitBytes / 1024) + " KiB)");
        return;
    }
  }

  const SoakOptions& options_;
  const app::PlayScene& scene_;
  platform::Gpu& gpu_;
  SoakReport& report_;
  std::string where_;
  std::vector<physics::Blob*> population_;
  std::vector<bool> simulated_;
  std::map<std::string, size_t> blobsOfLevel_;
  std::map<std::string, LevelMemory> memory_;
  int sampleIn_ = 0;
  std::string sampleLevel_;
};

}  // namespace

// Returns the catalogue's levels that have a file under content, in catalogue order and numbered
// from 1.
std::vector<SoakLevel> LevelsThatExist(const fs::path& content) {
  level::LevelManager catalogue;
  catalogue.Awake();  // fills the names
  std::vector<SoakLevel> out;
  std::set<fs::path> seen;
  for (size_t i = 0; i < catalogue.levelName.size(); ++i) {
    const fs::path link = content / "levels" / (catalogue.levelName[i] + ".json");
    std::error_code ec;
    // canonical resolves symbolic links and fails when the file is missing. Names that lead to the
    // same file therefore give one path, and only the first of them is kept, so no file is played
    // twice.
    const fs::path file = fs::canonical(link, ec);
    if (ec) continue;
    if (seen.insert(file).second) out.push_back({static_cast<int>(i) + 1, catalogue.levelName[i], file});
  }
  return out;
}

std::string SoakReport::Summary() const {
  std::ostringstream s;
  // The resident growth is already in KiB and is printed undivided, unlike the two growths in
  // bytes beside it.
  s << "game time " << gameSeconds << " s (" << frames << " frames) in " << wallSeconds << " s; " << loads
    << " level loads, " << wins << " wins; " << plays << " plays, " << strokes << " strokes, " << traces
    << " hint traces, " << hints << " hints, " << resets << " resets, " << skips << " skips, " << nexts
    << " nexts; slowest frame " << slowestFrameSeconds * 1000.0 << " ms (" << slowestFrameAt << "); peak resident "
    << peakResidentKiB / 1024 << " MiB; live C++ heap " << firstHeapBytes / 1024 << " -> " << lastHeapBytes / 1024
    << " KiB, resident " << firstResidentKiB / 1024 << " -> " << lastResidentKiB / 1024
    << " MiB; worst growth over a level's warm-up: heap " << worstHeapGrowthBytes / 1024 << " KiB, malloc "
    << worstMallocGrowthBytes / 1024 << " KiB, resident " << worstResidentGrowthKiB << " KiB (" << memorySteps
    << " one-time steps); " << faults.size() << " faults";
  return s.str();
}

// Runs the levels in the given order within a single engine, so memory kept from one level to the
// next shows up. Setup failures are returned as faults in the report.
SoakReport RunSoak(const SoakOptions& options) {
  SoakReport report;
  const auto wallStart = std::chrono::steady_clock::now();
  if (options.levels.empty()) {
    report.faults.push_back("no levels to play");
    return report;
  }
  const fs::path dataDir = test::MakeTempDir("soak-data");
  game::PlayerData start = game::PlayerData::FirstStart();
  // The save file is written before the engine exists, so the game starts on the first level of
  // the list by its normal route.
  start.level = options.levels.front().number;
  std::string error;
  if (!game::WriteSaveFile(dataDir / std::string(game::kSaveFileName), start, &error)) {
    report.faults.push_back(error);
    return report;
  }
  {
    // Declared before the engine so that it is destroyed after it: locals go in reverse order.
    auto gl = platform::HeadlessGl::Create(options.width, options.height, &error);
    if (!gl) {
      report.faults.push_back("headless GL: " + error);
      return report;
    }
    platform::EngineConfig config;
    config.screen = {options.width, options.height};
    config.dataDirectory = dataDir;
    config.contentDirectory = options.content;
    platform::Engine engine(config);
    gl->AttachTo(engine);
    auto scene = app::BuildPlayScene(engine, &error);
    if (!scene) {
      report.faults.push_back(error);
      return report;
    }

    // Declared after the engine and the scene, so its thread is joined before they are destroyed.
    Watchdog watchdog(options.hangSeconds);
    RandomPlayer player(options.seed, options.pace, engine, *scene, report, options.log);
    Checker checker(options, *scene, *engine.gpu(), report);
    int64_t frame = 0;
    auto runFrame = [&] {
      const std::string where =
          "frame " + std::to_string(frame + 1) + " (level " + std::to_string(scene->refs.master->levelLoaded) + ")";
      watchdog.Begin(where);
      const auto t0 = std::chrono::steady_clock::now();
      // The step is a fixed sixtieth of a second whatever the real time taken, which keeps the
      // play independent of the machine's speed. Only this call is timed and watched; the checks
      // and hashing are not.
      engine.Frame(kFrame);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      watchdog.End();
      ++frame;
      if (took > report.slowestFrameSeconds) {
        report.slowestFrameSeconds = took;
        report.slowestFrameAt = where;
      }
      if (took > options.frameCeilingSeconds) {
        checker.Fault(Format("a frame took %.2f s (ceiling %.2f s)", took, options.frameCeilingSeconds));
      }
      checker.AfterFrame(frame);
      if (options.recordHashes) {
        Hash h;
        // The level and screen are hashed with the particles, so two runs also differ when only
        // the flow of the game does. The lists are walked in their own order, which therefore has
        // to match as well.
        h.Add(scene->refs.master->levelLoaded);
        for (char c : CurrentScreen(*scene)) h.Add(c);
        for (const physics::Blob* b : physics::PhysicsManager::blobs) {
          h.Add(b->lastPos);
          h.Add(b->simulated);
          h.Add(b->state);
        }
        for (const physics::Rigid* r : physics::PhysicsManager::rigids) {
          h.Add(r->lastPos);
          h.Add(r->lastAngle);
        }
        report.frameHashes.push_back(h.value());
      }
    };

    // A level with a fault is played on, up to the fault limit, but no further level is begun
    // after it.
    for (size_t i = 0; i < options.levels.size() && report.faults.empty(); ++i) {
      const SoakLevel& level = options.levels[i];
      if (i > 0) {
        // Go to the level as a new start would, once no end sequence runs.
        player.Lift();
        // Frames keep running while the game leaves its end sequence. On the end screen next is
        // pressed every 30 frames, and after 600 frames, 10 s of game time, the wait is given up
        // as a fault.
        for (int wait = 0; CurrentScreen(*scene) != "start" && CurrentScreen(*scene) != "ingame"; ++wait) {
          if (wait > 600) {
            checker.Fault("the game stayed on the " + CurrentScreen(*scene) + " screen for 10 s");
            break;
          }
          if (CurrentScreen(*scene) == "end" && wait % 30 == 0) scene->next();
          runFrame();
        }
        game::PlayDataSP* store = game::PlayDataSP::control;
        // SetLevel takes no argument, so the number has to be in the store before the call.
        store->level = level.number;
        store->Save();
        scene->refs.master->SetLevel();
      }
      if (options.log) options.log("playing " + level.name + " (level " + std::to_string(level.number) + ")");
      // Rounded to whole frames: 0.75 s gives 45.
      const int64_t frames = std::llround(options.secondsPerLevel * 60.0);
      for (int64_t f = 0; f < frames && report.faults.size() < kMaxFaults; ++f) {
        player.Step();
        runFrame();
      }
    }
    report.frames = frame;
    report.gameSeconds = static_cast<double>(frame) * kFrame;
    // The wins are read from the scene while the engine is still running.
    report.wins = scene->wins();
    engine.Shutdown();
  }
  // This is static and would outlive the engine, so it is released here and a second run in the
  // same process starts without it.
  level::LevelManager::data.reset();
  // The peak belongs to the process, so it includes whatever ran before this soak.
  report.peakResidentKiB = PeakResidentKiB();
  report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  return report;
}

}  // namespace sb::reliability
