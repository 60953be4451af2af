#pragma once
// Raw DEFLATE (RFC 1951) for share codes: a compressor that finds repeats
// with hash chains and writes one block with the fixed Huffman codes, and a
// decompressor for every block type that stops at an output limit, so that a
// hostile input can neither run past its buffers nor make it allocate without
// bound.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sb::editor {

using ByteVector = std::vector<uint8_t>;

ByteVector Deflate(const ByteVector& input);

/// The inflated bytes, or nullopt with the reason in *error: a malformed
/// stream, one that ends early, or an output over `maxOutput` bytes.
std::optional<ByteVector> Inflate(const ByteVector& input, size_t maxOutput, std::string* error);

}  // namespace sb::editor
