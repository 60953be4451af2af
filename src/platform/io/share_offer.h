#pragma once
// ShareOffer: how a share code (a level made in the game, with its proof)
// is handed to the player to send on. The engine holds one
// (Engine::shareOffer()); each backend sets its own.
//
//   default  (headless) keeps every code offered, for the tests and tools
//   desktop  puts the code's text on the clipboard and prints it
//   web      hands it to the page's Module.sbOfferShare(code), which makes
//            the "#level=CODE" link, when the page defines it
//
// OfferShare(code) is the one call the game makes; what it returns is the
// short line the interface shows.

#include <string>
#include <vector>

namespace sb::platform {

class ShareOffer {
 public:
  virtual ~ShareOffer() = default;
  /// Hands `code` on; returns what the player should be told.
  virtual std::string Offer(const std::string& code);
  /// Every code offered so far, oldest first.
  const std::vector<std::string>& offered() const { return offered_; }

 protected:
  void Keep(const std::string& code) { offered_.push_back(code); }

 private:
  std::vector<std::string> offered_;
};

/// Offers `code` through the live engine's ShareOffer; the line to show.
std::string OfferShare(const std::string& code);

}  // namespace sb::platform
