/*
 * Carries a winning try between three forms: live finger events, a Proof in memory and compact
 * JSON text. ProofRecorder builds the Proof through Start, then Observe for the events, then Won,
 * which closes it. WriteProof and ParseProof keep the same running state, the last frame and each
 * finger's last position, so the differences one writes are summed back by the other.
 * ReplayProofFrame feeds the events to an input again, one frame per call, while the caller
 * carries the index between calls.
 */
#include "editor/proof.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "shared/message_text.h"

namespace sb::editor {
namespace {

using Kind = ProofEvent::Kind;

std::optional<Proof> Fail(std::string* error, const std::string& what) {
  *error = "proof: " + OneLine(what);
  return std::nullopt;
}

// Takes JSON integers only, so 3.0 and "3" are refused. *out is written only on success, and hi
// must not be negative because it is cast to unsigned below.
bool WholeNumber(const nlohmann::json& v, int64_t lo, int64_t hi, int32_t* out) {
  if (!v.is_number_integer()) return false;
  // A value beyond int64_t would wrap in the signed read: 18446744073709551615 would become -1 and
  // pass a range such as -8192 to 8192.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)) return false;
  const int64_t i = v.get<int64_t>();
  if (i < lo || i > hi) return false;
  *out = static_cast<int32_t>(i);
  return true;
}

}  // namespace

std::string WriteProof(const Proof& proof) {
  std::string out = "{\"screen\":[" + std::to_string(proof.screenWidth) + "," + std::to_string(proof.screenHeight) +
                    "],\"won\":" + std::to_string(proof.wonFrame) + ",\"events\":[";
  int32_t last = 0;
  // Indexed by the proof's finger number, so every event's finger must be below kMaxProofFingers.
  vec2 at[kMaxProofFingers] = {};
  for (size_t i = 0; i < proof.events.size(); ++i) {
    const ProofEvent& e = proof.events[i];
    // A press is written as an absolute position and anything else as the step from the finger's
    // last one. A press at (100, 200) followed by a move to (103, 198) gives 100,200 and then
    // 3,-2.
    const vec2 p = e.kind == Kind::Down ? e.screen : e.screen - at[e.finger];
    at[e.finger] = e.screen;
    if (i > 0) out += ',';
    out += '[' + std::to_string(e.frame - last) + ',' + std::to_string(e.finger) + ',' +
           std::to_string(static_cast<int>(e.kind)) + ',' + std::to_string(std::lround(p.x)) + ',' +
           std::to_string(std::lround(p.y)) + ']';
    last = e.frame;
  }
  out += "]}";
  return out;
}

// Stops at the first broken rule and returns nothing of what was read so far. error must not be
// null, since Fail writes through it.
std::optional<Proof> ParseProof(const std::string& text, std::string* error) {
  // The false turns exceptions off: text that is not JSON comes back as a discarded value, tested
  // next.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Fail(error, "not a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "screen" && it.key() != "won" && it.key() != "events") {
      return Fail(error, "unknown key \"" + it.key().substr(0, 40) + "\"");
    }
  }
  Proof p;
  const auto screen = doc.find("screen");
  if (screen == doc.end() || !screen->is_array() || screen->size() != 2 ||
      !WholeNumber((*screen)[0], 16, 8192, &p.screenWidth) || !WholeNumber((*screen)[1], 16, 8192, &p.screenHeight)) {
    return Fail(error, "screen must be [width, height], 16 to 8192 pixels each");
  }
  const auto won = doc.find("won");
  if (won == doc.end() || !WholeNumber(*won, 0, kMaxProofFrames, &p.wonFrame)) {
    return Fail(error, "won must be a frame from 0 to " + std::to_string(kMaxProofFrames));
  }
  const auto events = doc.find("events");
  if (events == doc.end() || !events->is_array()) return Fail(error, "events must be a list");
  if (events->size() > kMaxProofEvents) return Fail(error, "too many events");
  int32_t frame = 0;
  bool down[kMaxProofFingers] = {};
  int32_t at[kMaxProofFingers][2] = {};
  int fingers = 0;
  for (size_t i = 0; i < events->size(); ++i) {
    const nlohmann::json& t = (*events)[i];
    const std::string where = "event " + std::to_string(i) + ": ";
    int32_t delta = 0, finger = 0, kind = 0, x = 0, y = 0;
    if (!t.is_array() || t.size() != 5 || !WholeNumber(t[0], 0, kMaxProofFrames, &delta) ||
        !WholeNumber(t[1], 0, kMaxProofFingers - 1, &finger) || !WholeNumber(t[2], 0, 3, &kind) ||
        !WholeNumber(t[3], -8192, 8192, &x) || !WholeNumber(t[4], -8192, 8192, &y)) {
      return Fail(error, where + "must be [frames since the last, finger 0-9, kind 0-3, x, y] in whole numbers");
    }
    // Cannot overflow: the sum so far is at most wonFrame, and both that and delta are at most
    // kMaxProofFrames.
    frame += delta;
    if (frame > p.wonFrame) return Fail(error, where + "comes after the win");
    // Fingers are numbered in the order they first go down.
    if (finger > fingers) return Fail(error, where + "a finger out of order");
    // A finger equal to the count is the next new one. With none seen yet, finger 1 is refused and
    // finger 0 raises the count to 1.
    if (finger == fingers) ++fingers;
    const auto k = static_cast<Kind>(kind);
    // Equality covers both bad cases at once: a press while down, and a move, lift or cancel while
    // up. A new finger starts up, so its first event has to be a press.
    if ((k == Kind::Down) == down[finger]) {
      return Fail(error, where + (down[finger] ? "a press of a finger already down" : "a move or lift with no press"));
    }
    if (k != Kind::Down) {
      x += at[finger][0];
      y += at[finger][1];
    }
    // The far edges count as on the screen, matching the clamp in ProofRecorder::Observe.
    if (x < 0 || y < 0 || x > p.screenWidth || y > p.screenHeight) return Fail(error, where + "lies off the screen");
    at[finger][0] = x;
    at[finger][1] = y;
    // After a lift or cancel the same finger number may be pressed again.
    down[finger] = k == Kind::Down || k == Kind::Move;
    p.events.push_back({frame, static_cast<uint8_t>(finger), k, vec2(static_cast<float>(x), static_cast<float>(y))});
  }
  return p;
}

void ProofRecorder::Start(int32_t screenWidth, int32_t screenHeight, int64_t firstFrame) {
  proof_ = Proof{};
  proof_.screenWidth = screenWidth;
  proof_.screenHeight = screenHeight;
  firstFrame_ = firstFrame;
  fingerIds_.clear();
  down_.clear();
  won_ = false;
  exact_ = true;
  complete_ = true;
}

void ProofRecorder::Observe(const platform::FingerEvent& event) {
  // Events from before the try or after the win are dropped without marking the proof incomplete.
  if (won_ || event.frame < firstFrame_) return;
  const int64_t frame = event.frame - firstFrame_;
  if (frame > kMaxProofFrames || proof_.events.size() >= kMaxProofEvents) {
    complete_ = false;
    return;
  }
  auto it = std::find(fingerIds_.begin(), fingerIds_.end(), event.fingerId);
  const bool press = event.kind == Kind::Down;
  size_t finger = static_cast<size_t>(it - fingerIds_.begin());
  if (it == fingerIds_.end()) {
    // A finger first seen in a move or a lift went down before the try.
    if (!press) return;
    if (fingerIds_.size() >= static_cast<size_t>(kMaxProofFingers)) {
      complete_ = false;
      return;
    }
    // The index in fingerIds_ is the proof's finger number, so entries are never removed during a
    // try and down_ grows in step. An id that presses again keeps its number.
    fingerIds_.push_back(event.fingerId);
    down_.push_back(false);
    finger = fingerIds_.size() - 1;
  }
  // As the input takes them: a repeated press is a move, a move or a lift
  // of a finger that is not down is nothing.
  Kind kind = event.kind;
  if (press && down_[finger]) kind = Kind::Move;
  if (!press && !down_[finger]) return;
  // Tested before the clamp, which could hide a fraction by moving the point to a whole-pixel
  // edge.
  if (event.position != glm::round(event.position)) exact_ = false;
  const vec2 p = glm::clamp(event.position, vec2(0.0f),
                            vec2(static_cast<float>(proof_.screenWidth), static_cast<float>(proof_.screenHeight)));
  proof_.events.push_back({static_cast<int32_t>(frame), static_cast<uint8_t>(finger), kind, p});
  down_[finger] = kind == Kind::Down || kind == Kind::Move;
}

void ProofRecorder::Won(int64_t frame) {
  if (won_) return;
  if (frame - firstFrame_ > kMaxProofFrames) complete_ = false;
  // Frames become relative to the try: with a first frame of 500, a win in frame 620 is stored as
  // 120.
  proof_.wonFrame = static_cast<int32_t>(std::clamp<int64_t>(frame - firstFrame_, 0, kMaxProofFrames));
  for (size_t f = 0; f < down_.size(); ++f) {
    if (!down_[f]) continue;
    vec2 at(0.0f);
    // The last match is the finger's latest position. A finger marked down has at least its press
    // in the list, so the zero start value is never what gets stored.
    for (const ProofEvent& e : proof_.events) {
      if (e.finger == f) at = e.screen;
    }
    proof_.events.push_back({proof_.wonFrame, static_cast<uint8_t>(f), Kind::Up, at});
    down_[f] = false;
  }
  won_ = true;
}

// Relies on events being in frame order. Call it for each frame in turn and pass the returned
// index back as next.
size_t ReplayProofFrame(const Proof& proof, int32_t frame, size_t next, platform::Input& input) {
  // Finger ids for the input: 1 + the proof's number, as a backend's are.
  while (next < proof.events.size() && proof.events[next].frame <= frame) {
    const ProofEvent& e = proof.events[next++];
    // Events of frames already past are skipped, not delivered late, so a replay that jumps over a
    // frame loses that frame's events.
    if (e.frame < frame) continue;
    const int id = 1 + e.finger;
    switch (e.kind) {
      case Kind::Down:
        input.FingerDown(id, e.screen);
        break;
      case Kind::Move:
        input.FingerMove(id, e.screen);
        break;
      case Kind::Up:
        input.FingerUp(id, e.screen, false);
        break;
      case Kind::Cancel:
        input.FingerUp(id, e.screen, true);
        break;
    }
  }
  return next;
}

}  // namespace sb::editor
