#pragma once
// ZoneOutline: on the Fit goal's outline template, so on every outline it
// draws. The goal gives an outline one of two materials (blue zones, every
// other colour); this gives the outline of a zone of any third colour
// (orange, grey, ...) a material of that colour, so that every zone shows
// the colour of the blobs it wants. The zone's colour comes through
// `zoneColor`, asked with the outline's place among its siblings (the goal
// makes one outline per zone, in zone order, under one node).

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/gpu/material.h"
#include "platform/scene/component.h"
#include "shared/types.h"

namespace sb::presentation {

class ZoneOutline : public platform::ComponentOf<ZoneOutline> {
 public:
  /// The colour of zone `index`, or nullopt when there is none.
  std::function<std::optional<ElementColor>(int index)> zoneColor;
  /// An outline material per ElementColor value; null keeps the goal's.
  std::array<std::shared_ptr<platform::Material>, 8> colorMats;

  /// Picks the material once the goal has placed the outline.
  void Start() override;
};

}  // namespace sb::presentation
