// bench_step_times: the wall time of every fixed physics step of one level's
// solve, as the level validator plays it (tools/cli/solve.h: the start
// screen's play, the hint, every stroke traced at 4 units/s, then up to 30
// game seconds for the win; 1080 x 1920, frames of 1/60 s, the screen not
// drawn).
//
//   bench_step_times --level NAME|N [--repeats R] [--top K] [--json FILE]
//                    [--raw FILE]
//
// The solve is played R times (default 5), each in a fresh game. A clock
// component, added to the scene before the play scene is built, runs first
// in the frame order: its fixed step reads the clock before the physics
// manager's (the only other fixed step of the game), and its per-frame step
// reads it again right after the fixed steps. A headless frame runs exactly
// one fixed step, so the difference is the step's wall time (with the
// starts of components the step created, which run in between).
//
// The headless GPU (Mesa's llvmpipe) rasterises on worker threads after each
// flush; they would run the previous frame's carve and field passes on the
// same cores while the next step is timed, and slow every step that follows
// a carve by half as much again. On a phone that work is the GPU's, not the
// CPU's. So the recorder asks llvmpipe to rasterise on the game's own thread
// (LP_NUM_THREADS=0, unless the environment sets it): at the frame's flush,
// outside the step. The report names the setting.
//
// The game is deterministic, so every repetition plays the same steps. A
// step's time is its minimum over the repetitions: what the step itself
// costs, without the moments when the operating system ran something else
// on this core, which a shared machine adds to one repetition and not to the
// next. The report gives the median and the largest of those per-step
// minima, their ratio, and the slowest steps with their game time.
//
// Standard output: one JSON object ({"level", "name", "won", "repeats",
// "rasteriserThreads" (LP_NUM_THREADS), "steps", "medianUs", "maxUs", "maxOverMedian", "slowest": [{"step",
// "seconds", "us"}], "repetitions": [{"medianUs", "maxUs"}]}); --json also
// writes it to FILE; --raw writes every step's time in every repetition
// (CSV: step, then one column per repetition, microseconds). Exit status 0 when every repetition won, 1 when one did
// not, 2 for bad arguments.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/args.h"
#include "cli/solve.h"
#include "level/level_manager.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sb::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the clock before and after the frame's fixed steps; appends each
// step's wall time (microseconds) to `record`.
class StepClock : public platform::ComponentOf<StepClock> {
 public:
  std::vector<double>* record = nullptr;

  void FixedUpdate() override {
    stepStart_ = Clock::now();
    inStep_ = true;
  }
  void Update() override {
    if (!inStep_ || record == nullptr) return;
    record->push_back(std::chrono::duration<double, std::micro>(Clock::now() - stepStart_).count());
    inStep_ = false;
  }

 private:
  Clock::time_point stepStart_;
  bool inStep_ = false;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "bench_step_times: %s\nusage: bench_step_times --level NAME|N [--repeats R] [--top K] [--json FILE] "
               "[--raw FILE]\n",
               problem.c_str());
  return 2;
}

// A level number from a catalogue name or a number; 0 when neither.
int LevelNumber(const std::string& arg) {
  char* end = nullptr;
  const long n = std::strtol(arg.c_str(), &end, 10);
  if (end != arg.c_str() && *end == '\0') return n >= 1 && n < 100000 ? static_cast<int>(n) : 0;
  level::LevelManager catalogue;
  catalogue.Awake();
  return catalogue.LevelNumber(arg);
}

bool ParsePositive(const std::string& text, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || v < 1 || v > 1000) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb;
  std::string levelArg, jsonFile, rawFile;
  int repeats = 5;
  int top = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--level" && hasValue) {
      levelArg = argv[++i];
    } else if (a == "--repeats" && hasValue) {
      if (!bench::ParsePositive(argv[++i], &repeats)) return bench::Usage("--repeats takes a whole number 1..1000");
    } else if (a == "--top" && hasValue) {
      if (!bench::ParsePositive(argv[++i], &top)) return bench::Usage("--top takes a whole number 1..1000");
    } else if (a == "--json" && hasValue) {
      jsonFile = argv[++i];
    } else if (a == "--raw" && hasValue) {
      rawFile = argv[++i];
    } else {
      return bench::Usage("unknown or incomplete argument '" + a + "'");
    }
  }
  if (levelArg.empty()) return bench::Usage("--level is required");
  platform::HeadlessGl::DrawOnOneThread();  // as the validator's solve does
  const std::string rasteriserThreads = std::getenv("LP_NUM_THREADS");
  const int level = bench::LevelNumber(levelArg);
  if (level == 0) return bench::Usage("no catalogue level '" + levelArg + "'");

  tools::CliArgs args;
  args.command = tools::CliArgs::Command::Solve;
  args.level = level;
  // The hint run alone: the solve this times (the other checks play other
  // games, which the clock leaves out).
  args.checks = {"hint"};

  std::vector<std::vector<double>> runs;
  nlohmann::json line;
  bool allWon = true;
  for (int r = 0; r < repeats; ++r) {
    std::vector<double> steps;
    std::ostringstream out;
    const int status = tools::SolveLevels(args, out, [&steps](platform::Engine& engine, const char* run) {
      if (std::string(run) != "hint") return;
      engine.scene().CreateRoot("Step Clock")->AddComponent<bench::StepClock>()->record = &steps;
    });
    line = nlohmann::json::parse(out.str(), nullptr, false);
    if (status == 2 || line.is_discarded()) {
      std::fprintf(stderr, "bench_step_times: the solve of level %d did not run (status %d)\n", level, status);
      return 2;
    }
    if (!line.value("won", false)) allWon = false;
    std::fprintf(stderr, "repetition %d of %d: %zu steps, median %.1f us, max %.1f us%s\n", r + 1, repeats,
                 steps.size(), bench::Median(steps),
                 steps.empty() ? 0.0 : *std::max_element(steps.begin(), steps.end()),
                 line.value("won", false) ? "" : " (not won)");
    runs.push_back(std::move(steps));
  }

  // Per-step minima over the repetitions (over the steps that all of them
  // played; a deterministic game plays the same number each time).
  size_t nbSteps = runs.front().size();
  for (const auto& s : runs) nbSteps = std::min(nbSteps, s.size());
  std::vector<double> minima(nbSteps);
  for (size_t k = 0; k < nbSteps; ++k) {
    double m = runs.front()[k];
    for (const auto& s : runs) m = std::min(m, s[k]);
    minima[k] = m;
  }
  const double median = bench::Median(minima);
  std::vector<size_t> order(nbSteps);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return minima[a] > minima[b]; });
  const double maxUs = nbSteps > 0 ? minima[order.front()] : 0.0;

  nlohmann::ordered_json report;
  report["level"] = level;
  report["name"] = line.value("name", levelArg);
  report["won"] = allWon;
  report["repeats"] = repeats;
  report["rasteriserThreads"] = rasteriserThreads;
  report["steps"] = nbSteps;
  report["medianUs"] = median;
  report["maxUs"] = maxUs;
  report["maxOverMedian"] = median > 0.0 ? maxUs / median : 0.0;
  nlohmann::ordered_json slowest = nlohmann::ordered_json::array();
  for (size_t k = 0; k < std::min(order.size(), static_cast<size_t>(top)); ++k) {
    // Step k runs in frame k + 1, at game time k / 60.
    slowest.push_back(
        {{"step", order[k]}, {"seconds", static_cast<double>(order[k]) / 60.0}, {"us", minima[order[k]]}});
  }
  report["slowest"] = slowest;
  nlohmann::ordered_json reps = nlohmann::ordered_json::array();
  for (const auto& s : runs) {
    reps.push_back(
        {{"medianUs", bench::Median(s)}, {"maxUs", s.empty() ? 0.0 : *std::max_element(s.begin(), s.end())}});
  }
  report["repetitions"] = reps;

  const std::string text = report.dump() + "\n";
  std::cout << text;
  if (!jsonFile.empty()) {
    std::ofstream f(jsonFile);
    f << text;
    if (!f) {
      std::fprintf(stderr, "bench_step_times: cannot write %s\n", jsonFile.c_str());
      return 2;
    }
  }
  if (!rawFile.empty()) {
    std::ofstream f(rawFile);
    for (size_t k = 0; k < nbSteps; ++k) {
      f << k;
      for (const auto& s : runs) f << ',' << s[k];
      f << '\n';
    }
    if (!f) {
      std::fprintf(stderr, "bench_step_times: cannot write %s\n", rawFile.c_str());
      return 2;
    }
  }
  return allWon ? 0 : 1;
}
