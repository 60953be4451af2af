#pragma once
// Runs a per-row computation over the rows of an image on several threads:
// for pictures made in code at start-up, whose rows depend on nothing but
// their own coordinates, so the bytes are the same as in one thread. The web
// build has no threads and runs the rows in order.

#include <algorithm>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace sb {

/// Calls paint(first, last) on bands [first, last) that cover [0, rows)
/// once each, on up to `threads` threads (the caller's among them), and
/// returns when all are done. `paint` must touch only its own rows.
template <class Paint>
void ParallelRows(int rows, const Paint& paint, int threads = 4) {
  if (rows <= 0) return;
#ifdef __EMSCRIPTEN__
  (void)threads;
  paint(0, rows);
#else
  threads = std::clamp(threads, 1, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
  threads = std::min(threads, rows);
  const auto bandStart = [&](int band) { return static_cast<int>(static_cast<long long>(rows) * band / threads); };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(threads - 1));
  for (int band = 1; band < threads; ++band) {
    helpers.emplace_back([&paint, first = bandStart(band), last = bandStart(band + 1)] { paint(first, last); });
  }
  paint(0, bandStart(1));
  for (std::thread& helper : helpers) helper.join();
#endif
}

}  // namespace sb
