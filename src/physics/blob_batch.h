#pragma once
// The blob solver for several blobs at once. Each blob's ConstraintsProjection
// is one long chain of dependent operations (every edge correction waits for
// the one before it, 40 iterations over the ring), so one blob at a time
// leaves the processor waiting. Blobs do not touch each other's data while
// they are projected (each one reads only its own positions and its own
// contact records), so the world projects up to 16 of them side by side: the
// same operations, in the same order, on 4-float vectors whose lanes are
// blobs. Every blob ends with exactly the positions (and centre, angular
// momentum, bounding radius) that its own ConstraintsProjection would give.
//
// How the lanes stay in step although each blob sweeps its ring in its own
// direction: a blob sweeping backward is stored in reverse (slot t holds
// particle n - 1 - t), and then
//   - its edge corrections are those of a forward sweep over the slots,
//     shifted by one edge (it starts with the edge n - 1 -> 0 that a forward
//     blob does last), because a correction only changes sign when its two
//     ends are swapped, and negation is exact;
//   - its pressure corrections visit the slots in forward order, with the
//     chord normal and the multiplier both negated (exact);
//   - its two sums (twice the area, the chord lengths) add the same terms in
//     its own order, read from slots chosen per lane;
//   - its contacts are pushed lane by lane in its own order.
// Blobs are grouped by what fixes the loops: particle count, iteration count
// and which constraints are on. A blob alone in its group is projected by
// its own ConstraintsProjection.

#include <cstdint>
#include <span>
#include <vector>

namespace sb::physics {

class Blob;

/// Scratch memory of ProjectBlobs, kept between steps (no allocation once it
/// has grown to the largest group).
struct BlobBatchScratch {
  std::vector<float> x, y;
  std::vector<Blob*> group, rest;
  /// Room for `nbBlobs` blobs of up to `nbPoints` particles.
  void Reserve(size_t nbBlobs, size_t nbPoints);
};

/// Runs ConstraintsProjection on every blob of `blobs` (none of them may
/// appear twice), with the same results.
void ProjectBlobs(std::span<Blob* const> blobs, BlobBatchScratch& scratch);
/// The same with plain floats in the lanes, whatever the processor (what
/// ProjectBlobs does without SSE2; the tests compare both).
void ProjectBlobsPortable(std::span<Blob* const> blobs, BlobBatchScratch& scratch);

}  // namespace sb::physics
