#pragma once
// Analytics: the two report channels of the game (the publisher's "game
// started" / "game finished" and the design events with a text name) go to one
// sink: a JSON-lines file analytics.jsonl in the data directory, which holds
// the recent ones (past kMaxFileBytes it is renamed to analytics.jsonl.1,
// replacing the older one, and starts afresh), and an in-memory list of the
// most recent ones (all of them for the headless runner, which prints them).
// Nothing leaves the machine. A report that cannot be written is kept in
// memory; the first failure is reported on standard error.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

namespace sb::platform {

struct AnalyticsEvent {
  std::string sdk;                   // "publisher" or "design"
  std::string event;                 // "gameStarted", "gameFinished", or the design event's text
  std::optional<std::string> level;  // publisher reports: the level text
  std::optional<float> score;        // gameFinished
  std::optional<bool> complete;      // gameFinished
  /// The report is about a replay of a level already passed ("replay": true
  /// in the file; absent on ordinary play, so those lines read as ever).
  bool replay = false;
};

class Analytics {
 public:
  /// Sends reports to `file` as well (empty path: memory only).
  void SetFile(std::filesystem::path file) { file_ = std::move(file); }

  /// Publisher: a level was started.
  void GameStarted(const std::string& levelText, bool replay = false);
  /// Publisher: a level was finished.
  void GameFinished(bool complete, float score, const std::string& levelText, bool replay = false);
  /// Game analytics: a design event with its full text.
  void DesignEvent(const std::string& text, bool replay = false);

  /// Reports kept in memory, oldest first: the last kRecentEvents, or every
  /// one sent since KeepAll(true). A long game keeps no growing list.
  const std::deque<AnalyticsEvent>& events() const { return events_; }
  /// Every report sent since the start, kept or not; the first kept one is
  /// report number sentCount() - events().size().
  size_t sentCount() const { return sent_; }
  void KeepAll(bool keep) { keepAll_ = keep; }
  static constexpr size_t kRecentEvents = 64;
  /// analytics.jsonl is rotated before it grows past this size (1 MiB).
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;
  /// The JSON object of one event, as written to the file.
  static std::string ToJson(const AnalyticsEvent& e);

 private:
  void Send(AnalyticsEvent e);
  std::filesystem::path file_;
  std::deque<AnalyticsEvent> events_;
  size_t sent_ = 0;
  bool keepAll_ = false;
  bool writeFailed_ = false;  // reported once
};

}  // namespace sb::platform
