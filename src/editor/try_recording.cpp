/*
 * Records one try in two ways at once. The input pushes its finger events to the proof recorder
 * through an observer, while Observe polls the first touch each frame and builds strokes in level
 * units. Start comes first and Stop last, with Won before Stop, because Won is ignored once
 * observing has ended.
 */
#include "editor/try_recording.h"

#include "platform/render/camera.h"

namespace sb::editor {
namespace {

// Points of the finger's way closer than this to the last kept one are
// dropped before the line is simplified (level units).
constexpr float kMinStep = 0.02f;

// The depth passed is the camera's distance from the plane z = 0, 10 for a camera at z = -10.
vec2 LevelPoint(vec2 screen) {
  const platform::Camera* cam = platform::Camera::Main();
  if (cam == nullptr) return screen;
  const vec3 w = cam->ScreenToWorldPoint(vec3(screen, -cam->node().WorldPosition().z));
  return vec2(w.x, w.y);
}

}  // namespace

void TryRecording::Start(platform::Engine& engine) {
  platform::Input& input = engine.input();
  *this = TryRecording();
  recorder_.Start(engine.screen().width, engine.screen().height, input.frameIndex());
  input.SetWholePixels(true);
  // The observer captures this, so the object must stay alive and at the same address until Stop.
  input.SetObserver([this](const platform::FingerEvent& e) { recorder_.Observe(e); });
  started_ = engine.time().time;
  observing_ = true;
}

void TryRecording::Observe(platform::Engine& engine, bool digging) {
  if (!observing_ || recorder_.won()) return;
  const platform::Input& input = engine.input();
  const double now = engine.time().time;
  if (input.TouchCount() == 0 || !digging) {
    // Set only when a stroke was open, so idle frames do not shift the start of the next delay.
    if (fingerId_ >= 0) strokeEnd_ = now;
    fingerId_ = -1;
    return;
  }
  const platform::Touch& t = input.GetTouch(0);
  const vec2 p = LevelPoint(t.position);
  if (t.fingerId != fingerId_) {
    if (fingerId_ >= 0) strokeEnd_ = now;
    fingerId_ = t.fingerId;
    HintStroke s;
    // With a start at 10.0 s, a stroke at 12.5 s gets delay 2.5; if it ends at 14 s, one at 15 s
    // gets 1.
    s.delay = static_cast<float>(now - (strokeEnd_ >= 0.0 ? strokeEnd_ : started_));
    s.points.push_back(p);
    strokes_.push_back(std::move(s));
  } else if (!strokes_.empty() && Length(p - strokes_.back().points.back()) >= kMinStep) {
    strokes_.back().points.push_back(p);
  }
  if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled) {
    fingerId_ = -1;
    strokeEnd_ = now;
  }
}

void TryRecording::Won(platform::Engine& engine) {
  if (!observing_ || recorder_.won()) return;
  recorder_.Won(engine.input().frameIndex() - 1);
}

void TryRecording::Stop(platform::Engine& engine) {
  if (!observing_) return;
  engine.input().SetObserver(nullptr);
  engine.input().SetWholePixels(false);
  observing_ = false;
}

std::vector<HintStroke> TryRecording::HintStrokes() const {
  std::vector<HintStroke> out;
  for (const HintStroke& s : strokes_) {
    // A single point makes no line to show.
    if (s.points.size() < 2) continue;
    out.push_back({SimplifyLine(s.points, kHintTolerance), s.delay});
  }
  return out;
}

}  // namespace sb::editor
