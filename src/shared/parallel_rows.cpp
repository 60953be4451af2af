/*
 * Splits the rows into contiguous bands, starts a helper thread for each but the first, paints
 * that one on the calling thread, then joins the helpers.
 */
#include "shared/parallel_rows.h"

#include <algorithm>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace sb {

void ParallelRows(int rows, const std::function<void(int first, int last)>& paint, int threads) {
  if (rows <= 0) return;
#ifdef __EMSCRIPTEN__
  threads = 1;
#else
  threads = std::clamp(threads, 1, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
#endif
  // No more threads than rows, so no band is empty.
  threads = std::min(threads, rows);
  if (threads == 1) {
    paint(0, rows);
    return;
  }
#ifndef __EMSCRIPTEN__
  // With 10 rows and 4 threads the bands start at 0, 2, 5 and 7.
  const auto bandStart = [&](int band) { return static_cast<int>(static_cast<long long>(rows) * band / threads); };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(threads - 1));
  for (int band = 1; band < threads; ++band) helpers.emplace_back(paint, bandStart(band), bandStart(band + 1));
  paint(0, bandStart(1));
  for (std::thread& helper : helpers) helper.join();
#endif
}

}  // namespace sb
