// One libFuzzer program: SB_FUZZ_TARGET names the target of
// tests/fuzz/contracts.h whose contract check it runs. JSON readers get the
// structure-aware mutator (json_mutator.h) besides libFuzzer's own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/contracts.h"
#include "fuzz/json_mutator.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

const sb::fuzz::Target& TheTarget() {
  static const sb::fuzz::Target* target = [] {
    const sb::fuzz::Target* t = sb::fuzz::FindTarget(SB_FUZZ_TARGET);
    if (t == nullptr) {
      std::fprintf(stderr, "no fuzz target named %s\n", SB_FUZZ_TARGET);
      std::abort();
    }
    return t;
  }();
  return *target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // On its own small stack; the mutator keeps the main one.
  sb::fuzz::RunOnCheckStack(TheTarget().check, std::span<const uint8_t>(data, size));
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  if (TheTarget().words.empty()) return LLVMFuzzerMutate(data, size, maxSize);
  return sb::fuzz::MutateJson(data, size, maxSize, seed, TheTarget().words, LLVMFuzzerMutate);
}
