#pragma once
// A structure-aware mutator for the fuzzers of JSON readers. Byte mutations
// rarely turn one valid file into another valid file with one bad value,
// which is where the readers' range checks live; this mutator parses the
// input, changes one value of the document (a number to an edge value, a
// value to another type or to a copy of another value, an element or a key
// added, removed or repeated, a value nested deep) and writes it back.
// Inputs that are not JSON, and one mutation in four, get libFuzzer's byte
// mutations instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace sb::fuzz {

/// libFuzzer's own mutation (LLVMFuzzerMutate).
using ByteMutator = size_t (*)(uint8_t* data, size_t size, size_t maxSize);

/// Mutates the `size` bytes at `data` in place (at most `maxSize`); returns
/// the new size. `words` are names the reader knows (keys, enumeration
/// names), tried as keys and strings.
size_t MutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed, std::span<const std::string_view> words,
                  ByteMutator bytes);

}  // namespace sb::fuzz
