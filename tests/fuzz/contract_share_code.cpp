// The share code decoder: it either refuses with a one-line message or
// gives a level that the loader accepted, a name within its limits and a
// proof whose events are in order and on its screen; encoded again, the
// same name, level text and proof come back.

#include "editor/share_code.h"
#include "fuzz/contract_util.h"
#include "fuzz/contracts.h"

namespace sb::fuzz {

void CheckShareCode(std::span<const uint8_t> bytes) {
  // An input that starts with '!' is the packed text of a code (name, proof
  // and level): it is packed into a whole code, so that the readers behind
  // the checksum are reached; any other input is taken as a code.
  std::string input = Text(bytes);
  if (!input.empty() && input[0] == '!') input = editor::EncodePackedText(input.substr(1));
  std::string error;
  const auto shared = editor::DecodeShareCode(input, &error);
  if (!shared) {
    RequireMessage(error, "share code: ", "share code");
    Require(error.find('\n') == std::string::npos, "share code: a message of more than one line");
    return;
  }
  Require(shared->level != nullptr, "share code: accepted without a level");
  Require(editor::CheckLevelName(shared->name).empty(), "share code: accepted a name it should refuse");
  const editor::Proof& p = shared->proof;
  int32_t last = 0;
  for (const editor::ProofEvent& e : p.events) {
    Require(e.frame >= last && e.frame <= p.wonFrame, "share code: proof events out of frame order");
    Require(e.finger < editor::kMaxProofFingers, "share code: a proof finger out of range");
    Require(Finite(e.screen) && e.screen.x >= 0.0f && e.screen.y >= 0.0f && e.screen.x <= float(p.screenWidth) &&
                e.screen.y <= float(p.screenHeight),
            "share code: a proof event off its screen");
    last = e.frame;
  }
  const std::string again = editor::EncodeShareCode(shared->name, shared->levelText, p);
  const auto back = editor::DecodeShareCode(again, &error);
  Require(back.has_value(), "share code: a decoded level does not decode again after encoding: " + error);
  Require(back->levelText == shared->levelText && back->name == shared->name &&
              editor::WriteProof(back->proof) == editor::WriteProof(p),
          "share code: encoding a decoded level changes it");
}

}  // namespace sb::fuzz
