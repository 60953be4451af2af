// The runner's script parser: it either refuses with a message or gives
// actions whose values the runner can play: known kinds and phases, a first
// or second finger, finite non-negative times, finite points and a positive
// finite drag speed.

#include "cli/script.h"
#include "fuzz/contract_util.h"
#include "fuzz/contracts.h"

namespace sb::fuzz {

void CheckScript(std::span<const uint8_t> bytes) {
  using tools::ScriptAction;
  std::string error;
  const auto actions = tools::ParseScript(Text(bytes), &error);
  if (!actions) {
    Require(!error.empty(), "script refused without a message");
    return;
  }
  for (const ScriptAction& a : *actions) {
    Require(int(a.kind) >= int(ScriptAction::Kind::Play) && int(a.kind) <= int(ScriptAction::Kind::Back),
            "script: an action kind out of range");
    Require(a.finger == 0 || a.finger == 1, "script: a finger other than the first or second");
    if (a.t) Require(Finite(*a.t) && *a.t >= 0.0, "script: a time that is negative or not finite");
    switch (a.kind) {
      case ScriptAction::Kind::Touch:
        Require(int(a.phase) >= int(ScriptAction::Phase::Began) && int(a.phase) <= int(ScriptAction::Phase::Ended),
                "script: a phase out of range");
        Require(Finite(a.point), "script: a touch point that is not finite");
        break;
      case ScriptAction::Kind::Drag:
        Require(!a.to.empty(), "script: a drag without points");
        for (vec2 p : a.to) Require(Finite(p), "script: a drag point that is not finite");
        Require(Finite(a.speed) && a.speed > 0.0f, "script: a drag speed that is not positive and finite");
        break;
      default:
        break;
    }
  }
}

}  // namespace sb::fuzz
