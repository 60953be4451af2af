#pragma once
// ZoneOutline: on the Fit goal's outline template, so on every outline it
// draws. The goal gives an outline one of two materials (blue zones, every
// other colour); this gives the outline of a zone of any third colour
// (orange, grey, ...) a material of that colour, so that every zone shows
// the colour of the blobs it wants. The zone's colour comes through
// `zoneColor`, asked with the outline's place among its siblings (the goal
// makes one outline per zone, in zone order, under one node).
//
// The zone's colour also has a shape cue (shared/types.h): unless the cue
// is Round (plain zones), the inside of the zone is filled with the cue's
// pattern (stripes, dots or checks) in the zone's colour, on a "Pattern"
// child behind the bodies, so that zones never differ by colour alone.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
  /// The pattern fill per ElementColor value (shader zone_fill); null: none.
  std::array<std::shared_ptr<platform::Material>, 8> patternMats;
  /// Draw order of the pattern fill (behind the bodies).
  int patternSortingOrder = 1;

  /// Picks the material and fills the pattern once the goal has placed the
  /// outline.
  void Start() override;

  /// Triangles (index triples, counter-clockwise) covering a simple polygon
  /// given in either winding; empty for fewer than three points.
  static std::vector<int> Triangulate(const std::vector<vec2>& polygon);
};

}  // namespace sb::presentation
