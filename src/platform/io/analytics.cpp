/*
 * Turns game and design reports into one event form and passes each through Send, which adds it as
 * a JSON line to the file, if one is set, and then to the in-memory queue. A failed write stops
 * neither the queue nor the count.
 */
#include "platform/io/analytics.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/io/files.h"

namespace sb::platform {

void Analytics::GameStarted(const std::string& levelText, bool replay) {
  Send({"publisher", "gameStarted", levelText, std::nullopt, std::nullopt, replay});
}

void Analytics::GameFinished(bool complete, float score, const std::string& levelText, bool replay) {
  Send({"publisher", "gameFinished", levelText, score, complete, replay});
}

void Analytics::DesignEvent(const std::string& text, bool replay) {
  Send({"design", text, std::nullopt, std::nullopt, std::nullopt, replay});
}

std::string Analytics::ToJson(const AnalyticsEvent& e) {
  nlohmann::json j;
  j["sdk"] = e.sdk;
  j["event"] = e.event;
  if (e.level) j["level"] = *e.level;
  if (e.score) j["score"] = *e.score;
  if (e.complete) j["complete"] = *e.complete;
  if (e.replay) j["replay"] = true;
  return j.dump();
}

void Analytics::Send(AnalyticsEvent e) {
  if (!file_.empty()) {
    std::string error;
    if (!AppendLine(file_, ToJson(e), &error, kMaxFileBytes)) {
      if (!writeFailed_) std::fprintf(stderr, "analytics: %s (later failures are not reported)\n", error.c_str());
      writeFailed_ = true;
    }
  }
  events_.push_back(std::move(e));
  ++sent_;
  // With keepAll_ off, the 65th report pushes out the first, and 65 sent minus 64 kept gives 1,
  // the number (from 0) of the oldest one left.
  if (!keepAll_ && events_.size() > kRecentEvents) events_.pop_front();
}

}  // namespace sb::platform
