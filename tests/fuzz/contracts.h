#pragma once
// The contracts of the readers of outside input, as checks over one input.
// Each check runs a reader on the bytes and asserts what the reader
// promises: it either accepts and returns values that its users can take
// (finite numbers, counts within capacities, enumerations within range, the
// same record again after a write where the format has a writer), or it
// refuses with a message that is not empty. A broken promise calls the
// violation handler, which aborts by default (the fuzzer reports the input)
// and can be replaced (the corpus test, fuzz_seed_tests, turns it into a
// test failure).
// Crashes, hangs, out-of-bounds reads and unbounded allocations are left to
// the sanitizers and to libFuzzer's limits.
//
// The fuzz targets call one check each; so does the corpus test for every
// file of the target's corpus (tests/fuzz/corpus/<target>/).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sb::fuzz {

/// Called with a description of a broken promise; must not return normally
/// (abort or throw).
using ViolationHandler = void (*)(const std::string& what);
/// Replaces the handler; returns the previous one.
ViolationHandler SetViolationHandler(ViolationHandler handler);

/// The save file reader (game/save_file.h).
void CheckSaveFile(std::span<const uint8_t> bytes);
/// The level file loader and its checks (level/level_file.h).
void CheckLevelFile(std::span<const uint8_t> bytes);
/// Every loader of a key of the scene file (content/scene.json).
void CheckSceneFile(std::span<const uint8_t> bytes);
/// The runner's script parser (tools/cli/script.h).
void CheckScript(std::span<const uint8_t> bytes);
/// The share code decoder (editor/share_code.h).
void CheckShareCode(std::span<const uint8_t> bytes);

/// The stack a check runs on, for the fuzzers and the corpus test alike: a
/// reader that recurses once per level of nesting overflows it with inputs
/// of a few kilobytes, which the fuzzers reach.
inline constexpr size_t kCheckStackBytes = 512 * 1024;

/// Runs `check` on `bytes` on a thread with a kCheckStackBytes stack and
/// waits for it; what the check throws is thrown again here.
void RunOnCheckStack(void (*check)(std::span<const uint8_t> bytes), std::span<const uint8_t> bytes);

/// A check by the corpus folder name it is fuzzed under.
struct Target {
  std::string_view name;
  void (*check)(std::span<const uint8_t> bytes);
  /// For a JSON reader, the names it knows (keys, enumeration names), which
  /// the JSON mutator tries; empty for a binary format.
  std::span<const std::string_view> words;
};
/// Every fuzz target, by name: "save_file", "level_file", "scene_file", "script",
/// "share_code".
std::span<const Target> Targets();
/// The target named `name`, or nullptr.
const Target* FindTarget(std::string_view name);

}  // namespace sb::fuzz
