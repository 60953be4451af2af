/*
 * Keeps waiting routines in one vector and resumes those that are due in two separate passes: one
 * for timed and next-frame waits, one for end-of-frame waits. Resuming calls the step and
 * reschedules the entry from the wait it returns. Steps may start or stop routines in mid-pass, so
 * stopping only clears a flag, and Compact erases dead entries once no pass is running.
 */
#include "platform/time/routine_scheduler.h"

#include <algorithm>

namespace sb::platform {
namespace {
// Game time accumulates frame durations in double precision; a wait whose end
// falls on a frame boundary must resume on that frame despite rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineId RoutineScheduler::Start(Component* owner, Routine routine, double now, uint64_t frame, bool inEndOfFrame) {
  Entry e{nextId_++, owner, std::move(routine).Build(), Wait::Kind::Done, 0.0, 0, true};
  Wait w = e.step();
  // A routine that finishes in its first step is never stored; its id is used up, and a later Stop
  // with it matches nothing.
  if (w.kind == Wait::Kind::Done) return e.id;
  Schedule(e, w, now, frame, inEndOfFrame);
  entries_.push_back(std::move(e));
  return entries_.back().id;
}

void RoutineScheduler::Schedule(Entry& e, Wait w, double now, uint64_t frame, bool inEndOfFrame) {
  e.kind = w.kind;
  switch (w.kind) {
    case Wait::Kind::Seconds:
      e.resumeAt = now + static_cast<double>(w.seconds);
      e.resumeFrame = frame + 1;  // never in the frame that asked
      break;
    case Wait::Kind::NextFrame:
      e.resumeFrame = frame + 1;
      break;
    case Wait::Kind::EndOfFrame:
      // Asked for during frame 10, the wait ends at the end of frame 10; asked for in that frame's
      // end-of-frame pass, at the end of frame 11.
      e.resumeFrame = inEndOfFrame ? frame + 1 : frame;
      break;
    case Wait::Kind::Done:
      e.alive = false;
      break;
  }
}

void RoutineScheduler::Resume(Entry& e, double now, uint64_t frame, bool inEndOfFrame) {
  // The step may start or stop routines, which can grow entries_: work on a
  // copy of the step and write back by id.
  RoutineId id = e.id;
  RoutineStep step = e.step;
  Wait w = step();
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& x) { return x.id == id; });
  if (it == entries_.end() || !it->alive) return;  // cancelled by its own step
  if (w.kind == Wait::Kind::Done) {
    it->alive = false;
    return;
  }
  Schedule(*it, w, now, frame, inEndOfFrame);
}

void RoutineScheduler::ResumeTimed(double now, uint64_t frame) {
  ++depth_;
  // Entries appended by steps during the pass lie beyond n and wait for a later pass; e is fetched
  // anew each turn because growth can move the vector.
  size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.alive) continue;
    bool due = false;
    if (e.kind == Wait::Kind::Seconds) {
      // With resumeAt 0.25 and a summed clock of 0.2499999, the epsilon makes the wait due now
      // rather than a frame late.
      due = frame >= e.resumeFrame && now + kTimeEpsilon >= e.resumeAt;
    } else if (e.kind == Wait::Kind::NextFrame) {
      due = frame >= e.resumeFrame;
    }
    if (due) Resume(e, now, frame, false);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::ResumeEndOfFrame(double now, uint64_t frame) {
  ++depth_;
  size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.alive && e.kind == Wait::Kind::EndOfFrame && frame >= e.resumeFrame) Resume(e, now, frame, true);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::Stop(RoutineId id) {
  for (Entry& e : entries_) {
    if (e.id == id) e.alive = false;
  }
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (Entry& e : entries_) {
    if (e.owner == owner) e.alive = false;
  }
}

size_t RoutineScheduler::ActiveCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive; }));
}

size_t RoutineScheduler::ActiveCount(const Component* owner) const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.alive && e.owner == owner; }));
}

void RoutineScheduler::Compact() {
  // Erasing inside a nested pass would shift the indices an outer pass is still using.
  if (depth_ > 0) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.alive; }),
                 entries_.end());
}

}  // namespace sb::platform
