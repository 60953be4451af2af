#pragma once
// The bounds of every body's outline during the contact passes of a world
// step. Those passes (rigid bodies' Simulate_Part1, blobs'
// GenerateCollisionConstraints) test particles against other bodies'
// outlines as they stood at the start of the step (`lastPos`), which nothing
// moves until the projections; so the world finds each outline's bounds once
// per step instead of once per pair of bodies. Outside those passes (and for
// any other list of bodies) the contact generators find the bounds
// themselves.

#include <span>
#include <vector>

#include "physics/polygon_bounds.h"

namespace sb::physics {

class Blob;
class Rigid;

struct StepOutlines {
  /// The lists the bounds belong to (nullptr outside the contact passes).
  const std::vector<Blob*>* blobList = nullptr;
  const std::vector<Rigid*>* rigidList = nullptr;
  /// Bounds of blobList[k]->lastPos and rigidList[k]->lastPos.
  std::span<const PolygonBounds> blobs, rigids;
};

/// Set by PhysicsManager::FixedUpdate for its contact passes only.
inline StepOutlines stepOutlines;

}  // namespace sb::physics
