#include "fuzz/contracts.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <pthread.h>

#include "fuzz/contract_util.h"

namespace sb::fuzz {
namespace {

[[noreturn]] void AbortOnViolation(const std::string& what) {
  std::fprintf(stderr, "contract broken: %s\n", what.c_str());
  std::abort();
}

ViolationHandler handler = AbortOnViolation;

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

constexpr std::string_view kScriptWords[] = {"t",          "do",     "play", "hint",  "reset", "skip",  "next",
                                             "touch",      "touch2", "drag", "drag2", "phase", "began", "moved",
                                             "stationary", "ended",  "x",    "y",     "to",    "speed"};

constexpr std::array<Target, 4> kTargets{{
    {"save_file", CheckSaveFile, {}},
    {"level_file", CheckLevelFile, kLevelWords},
    {"scene_file", CheckSceneFile, kSceneWords},
    {"script", CheckScript, kScriptWords},
}};

}  // namespace

ViolationHandler SetViolationHandler(ViolationHandler next) {
  ViolationHandler previous = handler;
  handler = next != nullptr ? next : AbortOnViolation;
  return previous;
}

void Violation(const std::string& what) {
  handler(what);
  std::abort();  // a handler that returns is itself broken
}

void RunOnCheckStack(void (*check)(std::span<const uint8_t> bytes), std::span<const uint8_t> bytes) {
  struct Job {
    void (*check)(std::span<const uint8_t>);
    std::span<const uint8_t> bytes;
    std::exception_ptr thrown;
  } job{check, bytes, nullptr};
  auto run = [](void* arg) -> void* {
    Job& j = *static_cast<Job*>(arg);
    try {
      j.check(j.bytes);
    } catch (...) {
      j.thrown = std::current_exception();
    }
    return nullptr;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kCheckStackBytes);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, run, &job) == 0;
  pthread_attr_destroy(&attr);
  if (started) {
    pthread_join(thread, nullptr);
  } else {
    run(&job);  // no thread to be had: on this stack
  }
  if (job.thrown) std::rethrow_exception(job.thrown);
}

std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
  for (const Target& t : kTargets) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace sb::fuzz
