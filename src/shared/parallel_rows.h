#pragma once
// Runs a per-row computation over the rows of an image on several threads:
// for pictures made in code at start-up, whose rows depend on nothing but
// their own coordinates, so the bytes are the same as in one thread. The web
// build has no threads and runs the rows in order.

#include <functional>

namespace sb {

/// Calls paint(first, last) on bands [first, last) that cover [0, rows)
/// once each, on up to `threads` threads (the caller's among them), and
/// returns when all are done. `paint` must touch only its own rows.
void ParallelRows(int rows, const std::function<void(int first, int last)>& paint, int threads = 4);

}  // namespace sb
