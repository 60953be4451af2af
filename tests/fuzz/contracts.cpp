/*
 * Holds the table that pairs each fuzz target with its check and word list, the replaceable
 * handler for broken promises, and the one thread on which checks run. A caller looks a target up
 * by name and passes its check to RunOnCheckStack, which wraps it in a job, hands the job to the
 * thread and blocks until it is done. A promise broken inside the check reaches the handler on
 * that thread; if the handler throws, the exception is stored in the job and thrown again on the
 * caller's thread.
 */
#include "fuzz/contracts.h"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include <pthread.h>

#include "fuzz/contract_util.h"

namespace sb::fuzz {
namespace {

// The message goes out before the abort because nothing after std::abort runs. With %s it is
// printed only up to the first zero byte in what.
[[noreturn]] void AbortOnViolation(const std::string& what) {
  std::fprintf(stderr, "contract broken: %s\n", what.c_str());
  std::abort();
}

// Never null, since SetViolationHandler puts AbortOnViolation in place of nullptr, so Violation
// calls it unchecked. It is read on the check thread without a lock of its own, so replace it
// between checks, not while one runs.
ViolationHandler handler = AbortOnViolation;

// MutateJson draws from this one list both for keys and for string values, so the two kinds are
// mixed. Case matters: "polygon" and "Polygon" are separate entries.
constexpr std::string_view kLevelWords[] = {"gameType",    "nbBlobsNeeded",
                                            "cameraYMin",  "comment",
                                            "tree",        "name",
                                            "active",      "position",
                                            "rotation",    "scale",
                                            "block",       "polygon",
                                            "composite",   "line",
                                            "stroke",      "children",
                                            "category",    "geometry",
                                            "operation",   "color",
                                            "strokeIndex", "timeBeforeStroke",
                                            "x",           "y",
                                            "z",           "w",
                                            "Reach",       "Fit",
                                            "Descent",     "Sand",
                                            "Rock",        "Zone",
                                            "Zones",       "Hint",
                                            "Blob",        "Blobs",
                                            "Rigid",       "Rigids",
                                            "Obstacle",    "Obstacles",
                                            "Box",         "Circle",
                                            "Line",        "Polygon",
                                            "Composite",   "Plus",
                                            "Minus",       "Blue",
                                            "Pink",        "Grey",
                                            "Orange",      "Violet",
                                            "Green",       "Red",
                                            "FrozenBlue"};

// A name that occurs under several parents, such as "gravity" under blob and rigid templates, is
// listed once. The mutator picks by index, so a repeated entry would only be tried more often.
constexpr std::string_view kSceneWords[] = {"blobTemplates",
                                            "rigidTemplates",
                                            "terrain",
                                            "Blue",
                                            "Pink",
                                            "Grey",
                                            "Orange",
                                            "FrozenBlue",
                                            "Box",
                                            "Circle",
                                            "gravity",
                                            "velocityDamping",
                                            "bouncingFactor",
                                            "frictionFactor",
                                            "bouncingMode",
                                            "k_surf",
                                            "overPressure",
                                            "k_dist",
                                            "nbSolverIter",
                                            "surf_Constraint",
                                            "dist_Constraint",
                                            "simulated",
                                            "state",
                                            "linearVelocityDamping",
                                            "angularVelocityDamping",
                                            "angularVelocityMax",
                                            "velocityMax",
                                            "frictDynCoeff",
                                            "restitutionCoeff",
                                            "nbPoints",
                                            "objSpPos",
                                            "digRadius",
                                            "range",
                                            "diggingOn",
                                            "sandTargets",
                                            "rockTargets",
                                            "shaders",
                                            "init",
                                            "dot",
                                            "segment",
                                            "foreground",
                                            "sandTile",
                                            "rockTile",
                                            "size",
                                            "seed",
                                            "game",
                                            "blobCounter",
                                            "counterOffset",
                                            "fontSize",
                                            "spacing",
                                            "color",
                                            "sortingOrder",
                                            "zoneOutline",
                                            "width",
                                            "blueZoneColor",
                                            "otherZoneColor",
                                            "hints",
                                            "stroke",
                                            "guideWidth",
                                            "guideColor",
                                            "lineWidth",
                                            "lineColor",
                                            "dotSize",
                                            "dotColor",
                                            "arrowSize",
                                            "arrowColor",
                                            "looks",
                                            "blobs",
                                            "volume",
                                            "nbLoops",
                                            "frost",
                                            "outline",
                                            "eyeSize",
                                            "flatEyeScale",
                                            "eyeHappyColor",
                                            "rigids",
                                            "frame",
                                            "obstacles",
                                            "zones",
                                            "stripeWidth",
                                            "stripeColor",
                                            "counter",
                                            "plaqueSize",
                                            "plaqueColor",
                                            "caption",
                                            "camera",
                                            "yOffset",
                                            "maxSpeed",
                                            "delay",
                                            "iris",
                                            "dureeAnim_Part1",
                                            "dureeAnim_Part2",
                                            "quadScale",
                                            "target",
                                            "rimColor",
                                            "screens",
                                            "textColor",
                                            "shadowColor",
                                            "panelColor",
                                            "buttonColor",
                                            "iconColor",
                                            "badgeColor",
                                            "tickColor",
                                            "levelCaption",
                                            "invitation",
                                            "levelPrefix",
                                            "endTitle",
                                            "continueText"};

// Holds keys such as "do" and "phase" next to their values such as "touch" and "began", as in
// {"do": "touch", "phase": "began"}.
constexpr std::string_view kScriptWords[] = {"t",          "do",     "play", "hint",  "reset", "skip",  "next",
                                             "touch",      "touch2", "drag", "drag2", "phase", "began", "moved",
                                             "stationary", "ended",  "x",    "y",     "to",    "speed"};

// An empty word list makes LLVMFuzzerCustomMutator use libFuzzer's byte mutations alone; a filled
// one selects MutateJson. The size is written out, so a new row must raise it too: a sixth row
// with size 5 does not compile, while a size larger than the rows leaves entries with a null
// check.
constexpr std::array<Target, 5> kTargets{{
    {"save_file", CheckSaveFile, {}},
    {"level_file", CheckLevelFile, kLevelWords},
    {"scene_file", CheckSceneFile, kSceneWords},
    {"script", CheckScript, kScriptWords},
    {"share_code", CheckShareCode, {}},
}};

}  // namespace

// The returned handler lets a caller put the earlier one back when it is finished.
ViolationHandler SetViolationHandler(ViolationHandler next) {
  ViolationHandler previous = handler;
  // nullptr restores the aborting default, which has no name outside this file.
  handler = next != nullptr ? next : AbortOnViolation;
  return previous;
}

// A handler that throws leaves through this call: its exception unwinds the check up to RunJob,
// which stores it.
void Violation(const std::string& what) {
  handler(what);
  std::abort();  // a handler that returns is itself broken
}

namespace {

// One check to run on the check thread, and what it threw.
struct CheckJob {
  // The job lives on the stack of RunOnCheckStack, and bytes is a view of the caller's input. Both
  // stay valid for the check thread because the caller does not return before done is set.
  void (*check)(std::span<const uint8_t>);
  std::span<const uint8_t> bytes;
  // Null when the check returned normally. It needs no lock: it is written before done is set
  // under the mutex and read after the caller has seen done.
  std::exception_ptr thrown;
  // Read and written under CheckThread's mutex_ when the job goes through the thread; the fallback
  // in RunOnCheckStack leaves it false.
  bool done = false;
};

// The thread with the small stack, started at the first check and kept for
// the rest of the program: one thread for every input (as the fuzzers run
// millions) made the sanitizers' own bookkeeping grow by about a kilobyte an
// input, until a long fuzz run met libFuzzer's memory limit. It is never
// destroyed (it waits for work until the program ends), so it is made with
// new and left reachable.
class CheckThread {
 public:
  /// nullptr when no thread can be had.
  static CheckThread* Instance() {
    // The static is initialised once, even with several callers at the same time. A failed start
    // is remembered as nullptr and not tried again, so later checks then run on the caller's stack
    // as well.
    static CheckThread* const instance = [] {
      auto* t = new CheckThread;
      if (!t->Start()) {
        // Can be deleted here because no thread was started that could still use it.
        delete t;
        return static_cast<CheckThread*>(nullptr);
      }
      return t;
    }();
    return instance;
  }

  /// Runs the job on the thread and waits for it.
  void Run(CheckJob& job) {
    // One caller at a time: job_ is a single slot, and a second caller would overwrite a job still
    // waiting in it. For the same reason a check must not call RunOnCheckStack itself.
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    wake_.notify_one();
    // Waiting releases the mutex, which lets the check thread take the job. The predicate ignores
    // wake-ups that come before the job is done.
    wake_.wait(lock, [&job] { return job.done; });
    // Cleared while the lock is still held, because the job disappears once the caller returns and
    // Loop's predicate would otherwise read through a dangling pointer.
    job_ = nullptr;
  }

  /// Runs the job's check on the calling thread.
  static void RunJob(CheckJob& job) {
    // An exception that left the thread's start function would end the program, so everything
    // thrown is caught here and carried over in the job.
    try {
      job.check(job.bytes);
    } catch (...) {
      job.thrown = std::current_exception();
    }
  }

 private:
  bool Start() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kCheckStackBytes);
    pthread_t thread;
    // The new thread may enter Loop before this call returns; that works because the object is
    // fully constructed by then. The attributes are needed only for the creation and are destroyed
    // right after it.
    const bool started = pthread_create(&thread, &attr, &CheckThread::Loop, this) == 0;
    pthread_attr_destroy(&attr);
    // Nothing joins this thread. The handle is set only when creation succeeded, hence the
    // condition.
    if (started) pthread_detach(thread);
    return started;
  }

  static void* Loop(void* arg) {
    auto& self = *static_cast<CheckThread*>(arg);
    std::unique_lock<std::mutex> lock(self.mutex_);
    for (;;) {
      // The test of done keeps a finished job from running twice: after done is set, job_ still
      // points to it until Run wakes and clears it. A job posted before this wait begins is not
      // missed, since the predicate is tested first.
      self.wake_.wait(lock, [&self] { return self.job_ != nullptr && !self.job_->done; });
      CheckJob& job = *self.job_;
      // The check runs unlocked; the job stays in place meanwhile because Run is waiting for done.
      lock.unlock();
      RunJob(job);
      lock.lock();
      // Set only after RunJob has stored any exception, and under the lock, so that Run cannot
      // miss the change between testing its predicate and going to sleep.
      job.done = true;
      self.wake_.notify_all();
    }
    return nullptr;
  }

  // Guards job_ and the done flag of the job it points to.
  std::mutex mutex_;
  // Serves both directions: Run signals a new job and Loop signals a finished one, so each side
  // waits with a predicate of its own.
  std::condition_variable wake_;
  // Null while idle; borrowed from the caller of Run, not owned.
  CheckJob* job_ = nullptr;
};

}  // namespace

void RunOnCheckStack(void (*check)(std::span<const uint8_t> bytes), std::span<const uint8_t> bytes) {
  CheckJob job{check, bytes, nullptr};
  if (CheckThread* thread = CheckThread::Instance()) {
    thread->Run(job);
  } else {
    CheckThread::RunJob(job);  // no thread to be had: on this stack
  }
  // Both paths go through RunJob, so an exception reaches the caller in the same way with or
  // without the thread.
  if (job.thrown) std::rethrow_exception(job.thrown);
}

std::span<const Target> Targets() { return kTargets; }

// The match is exact, so "save" does not find "save_file". The pointer refers to the constant
// table and stays valid for the whole program.
const Target* FindTarget(std::string_view name) {
  for (const Target& t : kTargets) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace sb::fuzz
