/*
 * Keeps offered codes in memory by default; OfferShare goes through the current engine and returns
 * empty text without one.
 */
#include "platform/io/share_offer.h"

#include "platform/engine.h"

namespace sb::platform {

std::string ShareOffer::Offer(const std::string& code) {
  Keep(code);
  return "Share code ready";
}

std::string OfferShare(const std::string& code) {
  if (!Engine::HasCurrent()) return "";
  return Engine::Current().shareOffer().Offer(code);
}

}  // namespace sb::platform
