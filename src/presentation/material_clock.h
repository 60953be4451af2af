#pragma once
// MaterialClock: gives materials with moving patterns (the zone stripes,
// the hint stroke's shimmer) the game time as "_Time", seconds, every frame.

#include <memory>
#include <vector>

#include "platform/gpu/material.h"
#include "platform/scene/component.h"

namespace sb::presentation {

class MaterialClock : public platform::ComponentOf<MaterialClock> {
 public:
  std::vector<std::shared_ptr<platform::Material>> materials;

  void Update() override;
};

}  // namespace sb::presentation
