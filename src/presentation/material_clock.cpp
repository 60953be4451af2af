#include "presentation/material_clock.h"

#include <cmath>

#include "platform/engine.h"

namespace sb::presentation {

void MaterialClock::Update() {
  // Wrapped so that single precision keeps its resolution in long sessions.
  const float t = static_cast<float>(std::fmod(engine().time().time, 3600.0));
  for (const auto& m : materials) {
    if (m != nullptr) m->SetFloat("_Time", t);
  }
}

}  // namespace sb::presentation
