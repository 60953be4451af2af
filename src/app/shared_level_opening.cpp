/*
 * Carries a link from code to kept level: the constructor decodes it, Start and Step replay its
 * proof, and Finish turns the outcome into one line for the player and stores the level if the
 * proof won.
 */
#include "app/shared_level_opening.h"

namespace sb::app {
namespace fs = std::filesystem;

namespace {

// The player's line for a reason of the decoder ("share code: damaged ...").
std::string Refusal(const std::string& reason) {
  constexpr std::string_view kPrefix = "share code: ";
  // substr stops at the end of a shorter reason, so any length is fine. "share code: damaged"
  // becomes "Level link refused: damaged".
  const std::string_view why = std::string_view(reason).substr(0, kPrefix.size()) == kPrefix
                                   ? std::string_view(reason).substr(kPrefix.size())
                                   : std::string_view(reason);
  return "Level link refused: " + std::string(why);
}

}  // namespace

SharedLevelOpening::SharedLevelOpening(std::string_view link) {
  shared_ = editor::DecodeShareCode(editor::CodeFromLink(link), &error_);
}

platform::EngineConfig SharedLevelOpening::ReplayConfig(const fs::path& scratch, const fs::path& content) const {
  platform::EngineConfig config;
  if (shared_) config.screen = {shared_->proof.screenWidth, shared_->proof.screenHeight, {}};
  config.dataDirectory = scratch;
  config.contentDirectory = content;
  config.analyticsFile = false;
  return config;
}

bool SharedLevelOpening::Start(platform::Engine& engine) {
  if (!shared_) return false;
  // The replayer keeps the proof's address, so this object must stay in place until the replay is
  // over.
  return replayer_.Start(engine, shared_->level, shared_->proof);
}

std::string SharedLevelOpening::Finish(const fs::path& dataDir) {
  if (!shared_) return Refusal(error_);
  const ProofReplay& replay = replayer_.result();
  // Tested before the win, because a scene that could not be built also leaves won false.
  if (!replay.error.empty()) return "Level link not checked: " + replay.error;
  if (!replay.won) return "Level link refused: its proof does not win the level";
  editor::OwnLevel own{shared_->name, shared_->levelText, shared_->proof, {}};
  if (auto file = editor::FindSameOwnLevel(dataDir, own)) {
    // Takes over the stored file's identity, so kept() refers to the existing copy and no second
    // one is written.
    own.file = *file;
    kept_ = std::move(own);
    return shared_->name + " is already in My levels";
  }
  std::string error;
  if (!editor::SaveOwnLevel(dataDir, own, &error)) return shared_->name + " could not be kept: " + error;
  kept_ = std::move(own);
  return shared_->name + " is in My levels";
}

}  // namespace sb::app
