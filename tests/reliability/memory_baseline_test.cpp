/*
 * Feeds made-up memory samples to MemoryBaseline and compares its verdicts with a table. Each case
 * gets a new baseline, takes two samples as warm-up and collects the verdicts of the rest in
 * order.
 */
#include "memory_baseline.h"

#include <vector>

#include <gtest/gtest.h>

namespace sb::reliability {
namespace {

using Verdict = MemoryBaseline::Verdict;

struct Case {
  const char* what;
  bool mayStep;
  std::vector<int64_t> samples;   // one per load, warm-up of 2, slack 10
  std::vector<Verdict> verdicts;  // after the warm-up
};

TEST(MemoryBaselineTest, AStepOnceIsTheDriverGrowthAfterItIsALeak) {
  // In the leak case the baseline is 100: 108 is within the slack, and 116 is 16 over, so it
  // becomes the new baseline. Then 124 is within by 8, while 132 and 140 are 16 and 24 over and
  // count as growth, the one step being spent.
  const std::vector<Case> cases = {
      {"flat within the slack", true, {100, 90, 105, 110, 95}, {Verdict::kWithin, Verdict::kWithin, Verdict::kWithin}},
      {"the warm-up's highest load is the baseline", false, {120, 100, 125}, {Verdict::kWithin}},
      {"one step, then flat", true, {100, 100, 140, 145, 150}, {Verdict::kStepped, Verdict::kWithin, Verdict::kWithin}},
      {"a leak: growth at every load",
       true,
       {100, 100, 108, 116, 124, 132, 140},
       {Verdict::kWithin, Verdict::kStepped, Verdict::kWithin, Verdict::kGrew, Verdict::kGrew}},
      {"a second step", true, {100, 100, 140, 160}, {Verdict::kStepped, Verdict::kGrew}},
      {"no step for the C++ heap", false, {100, 100, 140}, {Verdict::kGrew}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBaseline base(2, 10, c.mayStep);
    EXPECT_EQ(base.Sample(c.samples[0]), Verdict::kWarmup);
    EXPECT_EQ(base.Sample(c.samples[1]), Verdict::kWarmup);
    std::vector<Verdict> got;
    for (size_t i = 2; i < c.samples.size(); ++i) got.push_back(base.Sample(c.samples[i]));
    EXPECT_EQ(got, c.verdicts);
  }
}

}  // namespace
}  // namespace sb::reliability
