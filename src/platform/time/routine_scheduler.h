#pragma once
// RoutineScheduler: the timed routines of one scene, resumed by the frame
// loop (after the per-frame steps, and again after drawing for end-of-frame
// waits). Routines belong to a component and are cancelled with it.

#include <vector>

#include "platform/time/routine.h"

namespace sb::platform {

class Component;

class RoutineScheduler {
 public:
  /// Runs the first step now; keeps the routine if it waits.
  RoutineId Start(Component* owner, Routine routine, double now, uint64_t frame, bool inEndOfFrame);
  void Stop(RoutineId id);
  void StopAll(const Component* owner);
  /// Resumes routines waiting for seconds (due at `now`) or for a later frame.
  void ResumeTimed(double now, uint64_t frame);
  /// Resumes routines waiting for the end of frame `frame`.
  void ResumeEndOfFrame(double now, uint64_t frame);
  /// Routines still waiting.
  size_t ActiveCount() const;
  /// Routines of `owner` still waiting.
  size_t ActiveCount(const Component* owner) const;

 private:
  struct Entry {
    RoutineId id;
    Component* owner;
    RoutineStep step;
    Wait::Kind kind;
    double resumeAt;       // Seconds
    uint64_t resumeFrame;  // NextFrame: first frame to resume in; EndOfFrame: frame whose end
    bool alive;
  };
  void Schedule(Entry& e, Wait w, double now, uint64_t frame, bool inEndOfFrame);
  void Resume(Entry& e, double now, uint64_t frame, bool inEndOfFrame);
  void Compact();

  std::vector<Entry> entries_;
  RoutineId nextId_ = 1;
  int depth_ = 0;  // resume passes in progress; compaction waits for 0
};

}  // namespace sb::platform
