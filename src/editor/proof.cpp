#include "editor/proof.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace sb::editor {
namespace {

void Number(std::string& out, float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

bool Fail(std::string* error, const std::string& what) {
  *error = "proof: " + what;
  return false;
}

bool WholeNumber(const nlohmann::json& v, int64_t lo, int64_t hi, int32_t* out) {
  if (!v.is_number_integer()) return false;
  const int64_t i = v.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                                           : v.get<int64_t>();
  if (i < lo || i > hi) return false;
  *out = static_cast<int32_t>(i);
  return true;
}

}  // namespace

std::string WriteProof(const Proof& proof) {
  std::string out = "{\"screen\":[" + std::to_string(proof.screenWidth) + "," + std::to_string(proof.screenHeight) +
                    "],\"play\":" + std::to_string(proof.playFrame) + ",\"won\":" + std::to_string(proof.wonFrame) +
                    ",\"touches\":[";
  int32_t last = 0;
  for (size_t i = 0; i < proof.touches.size(); ++i) {
    const ProofTouch& t = proof.touches[i];
    if (i > 0) out += ',';
    out += '[' + std::to_string(t.frame - last) + ',' + std::to_string(static_cast<int>(t.phase)) + ',';
    Number(out, t.screen.x);
    out += ',';
    Number(out, t.screen.y);
    out += ']';
    last = t.frame;
  }
  out += "]}";
  return out;
}

std::optional<Proof> ParseProof(const std::string& text, std::string* error) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Fail(error, "not a JSON object"), std::nullopt;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "screen" && it.key() != "play" && it.key() != "won" && it.key() != "touches") {
      return Fail(error, "unknown key \"" + it.key().substr(0, 40) + "\""), std::nullopt;
    }
  }
  Proof p;
  const auto screen = doc.find("screen");
  if (screen == doc.end() || !screen->is_array() || screen->size() != 2 ||
      !WholeNumber((*screen)[0], 16, 8192, &p.screenWidth) || !WholeNumber((*screen)[1], 16, 8192, &p.screenHeight)) {
    return Fail(error, "screen must be [width, height], 16 to 8192 pixels each"), std::nullopt;
  }
  const auto play = doc.find("play");
  if (play == doc.end() || !WholeNumber(*play, 0, kMaxProofFrames, &p.playFrame)) {
    return Fail(error, "play must be a frame from 0 to " + std::to_string(kMaxProofFrames)), std::nullopt;
  }
  const auto won = doc.find("won");
  if (won == doc.end() || !WholeNumber(*won, p.playFrame, kMaxProofFrames, &p.wonFrame)) {
    return Fail(error, "won must be a frame from the play frame to " + std::to_string(kMaxProofFrames)),
           std::nullopt;
  }
  const auto touches = doc.find("touches");
  if (touches == doc.end() || !touches->is_array()) return Fail(error, "touches must be a list"), std::nullopt;
  if (touches->size() > kMaxProofTouches) return Fail(error, "too many touches"), std::nullopt;
  int32_t frame = 0;
  bool down = false;
  for (size_t i = 0; i < touches->size(); ++i) {
    const nlohmann::json& t = (*touches)[i];
    const std::string at = "touch " + std::to_string(i) + ": ";
    int32_t delta = 0, phase = 0;
    if (!t.is_array() || t.size() != 4 || !WholeNumber(t[0], 0, kMaxProofFrames, &delta) ||
        !WholeNumber(t[1], 0, 2, &phase) || !t[2].is_number() || !t[3].is_number()) {
      return Fail(error, at + "must be [frames since the last, phase 0-2, x, y]"), std::nullopt;
    }
    frame += delta;
    if (frame > p.wonFrame || frame < p.playFrame) {
      return Fail(error, at + "lies outside the try (play to won)"), std::nullopt;
    }
    const double x = t[2].get<double>(), y = t[3].get<double>();
    if (!(x >= 0.0 && x <= p.screenWidth && y >= 0.0 && y <= p.screenHeight)) {
      return Fail(error, at + "lies off the screen"), std::nullopt;
    }
    const auto ph = static_cast<ProofTouch::Phase>(phase);
    if ((ph == ProofTouch::Phase::Began) == down) {
      return Fail(error, at + (down ? "a press while the finger is down" : "a move or release with no press")),
             std::nullopt;
    }
    down = ph != ProofTouch::Phase::Ended;
    p.touches.push_back({frame, ph, vec2(static_cast<float>(x), static_cast<float>(y))});
  }
  return p;
}

void ProofRecorder::Start(int32_t screenWidth, int32_t screenHeight) {
  proof_ = Proof{};
  proof_.screenWidth = screenWidth;
  proof_.screenHeight = screenHeight;
  down_ = false;
  won_ = false;
}

void ProofRecorder::Touch(int32_t frame, ProofTouch::Phase phase, vec2 screen) {
  if (won_) return;
  // A stroke is a press, its moves and its release; anything else the input
  // layer might report out of order is not part of one.
  if ((phase == ProofTouch::Phase::Began) == down_) return;
  if (phase == ProofTouch::Phase::Moved && !proof_.touches.empty() && proof_.touches.back().screen == screen) return;
  proof_.touches.push_back({frame, phase, screen});
  down_ = phase != ProofTouch::Phase::Ended;
}

void ProofRecorder::Won(int32_t frame) {
  if (won_) return;
  if (down_) {
    proof_.touches.push_back({frame, ProofTouch::Phase::Ended, proof_.touches.back().screen});
    down_ = false;
  }
  proof_.wonFrame = frame;
  won_ = true;
}

}  // namespace sb::editor
