// sandblobs-soak: the long soak (see soak.h), run by scripts/soak.
//
// Usage: sandblobs-soak [--seconds-per-level S] [--seed N] [--screen WxH]
//                       [--pace P] [--level NAME]... [--frame-ceiling S]
//                       [--verbose]
//   --seconds-per-level  game seconds of random play per level (default 300)
//   --seed               the random player's seed (default 1)
//   --pace               hint, reset and skip presses as a multiple of a
//                        patient player's rate (default 1)
//   --screen             screen size in pixels (default 540x960)
//   --level              play only this catalogue level (repeatable)
//   --frame-ceiling      longest wall time of one frame, seconds (default 5)
//   --verbose            a line per level and per level load (memory)
// Plays every level that exists (content/levels, and the shared fixture
// levels standing in for the catalogue levels not written yet), prints the
// report and every fault; exit status 0 without faults, 1 with, 2 for bad
// arguments.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_fixture.h"
#include "soak.h"

namespace {

int Usage(const std::string& why) {
  std::fprintf(stderr, "sandblobs-soak: %s\n", why.c_str());
  std::fprintf(stderr,
               "usage: sandblobs-soak [--seconds-per-level S] [--seed N] [--screen WxH] [--pace P] [--level NAME]... "
               "[--frame-ceiling S] [--verbose]\n");
  return 2;
}

bool Number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && *end == '\0' && *out > 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  sb::reliability::SoakOptions options;
  std::vector<std::string> only;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    double v = 0.0;
    if (a == "--verbose") {
      verbose = true;
    } else if (a == "--seconds-per-level" && hasValue && Number(argv[i + 1], &v)) {
      options.secondsPerLevel = v;
      ++i;
    } else if (a == "--pace" && hasValue && Number(argv[i + 1], &v)) {
      options.pace = v;
      ++i;
    } else if (a == "--frame-ceiling" && hasValue && Number(argv[i + 1], &v)) {
      options.frameCeilingSeconds = v;
      ++i;
    } else if (a == "--seed" && hasValue) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--screen" && hasValue && std::sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) == 2 &&
               options.width > 0 && options.height > 0) {
      ++i;
    } else if (a == "--level" && hasValue) {
      only.push_back(argv[++i]);
    } else {
      return Usage("bad argument " + a);
    }
  }

  const std::filesystem::path content = sb::game::testing::MakeCatalogueContent("soak");
  options.content = content;
  for (const sb::reliability::SoakLevel& level : sb::reliability::LevelsThatExist(content)) {
    if (only.empty() || std::find(only.begin(), only.end(), level.name) != only.end()) {
      options.levels.push_back(level);
    }
  }
  if (options.levels.empty()) {
    std::filesystem::remove_all(content);
    return Usage("no such level");
  }
  std::printf("soak: %zu levels, %.0f game seconds each, seed %llu\n", options.levels.size(), options.secondsPerLevel,
              static_cast<unsigned long long>(options.seed));
  for (const auto& level : options.levels) {
    std::printf("  level %d %s (%s)\n", level.number, level.name.c_str(), level.file.string().c_str());
  }
  std::fflush(stdout);
  options.log = [verbose](const std::string& line) {
    if (verbose || line.rfind("playing", 0) == 0) {
      std::printf("soak: %s\n", line.c_str());
      std::fflush(stdout);
    }
  };
  const sb::reliability::SoakReport report = sb::reliability::RunSoak(options);
  std::filesystem::remove_all(content);
  std::printf("soak: %s\n", report.Summary().c_str());
  for (const std::string& fault : report.faults) std::printf("soak: FAULT %s\n", fault.c_str());
  return report.faults.empty() ? 0 : 1;
}
