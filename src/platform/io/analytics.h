#pragma once
// Analytics: the two report channels of the game (the publisher's "game
// started" / "game finished" and the design events with a text name) go to one
// sink: a JSON-lines file analytics.jsonl in the data directory, and an
// in-memory list that the headless runner prints. Nothing leaves the machine.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sb::platform {

struct AnalyticsEvent {
  std::string sdk;                   // "publisher" or "design"
  std::string event;                 // "gameStarted", "gameFinished", or the design event's text
  std::optional<std::string> level;  // publisher reports: the level text
  std::optional<float> score;        // gameFinished
  std::optional<bool> complete;      // gameFinished
};

class Analytics {
 public:
  /// Sends reports to `file` as well (empty path: memory only).
  void SetFile(std::filesystem::path file) { file_ = std::move(file); }

  /// Publisher: a level was started.
  void GameStarted(const std::string& levelText);
  /// Publisher: a level was finished.
  void GameFinished(bool complete, float score, const std::string& levelText);
  /// Game analytics: a design event with its full text.
  void DesignEvent(const std::string& text);

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  /// The JSON object of one event, as written to the file.
  static std::string ToJson(const AnalyticsEvent& e);

 private:
  void Send(AnalyticsEvent e);
  std::filesystem::path file_;
  std::vector<AnalyticsEvent> events_;
};

}  // namespace sb::platform
