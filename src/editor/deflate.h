#pragma once
// Raw DEFLATE (RFC 1951) for share codes: a compressor and a decompressor.
//
// The compressor finds repeats with hash chains (one byte of lazy
// matching), cuts the parse into blocks of at most 32 KiB of input and
// writes each block in whichever form is shortest: stored, with the fixed
// Huffman codes, or with Huffman codes of its own (at most 15 bits, the
// code-length codes at most 7, every code complete), so that any inflater
// reads it. The same input gives the same bytes on every machine.
// The decompressor reads every block type and stops at an output limit, so
// that a hostile input can neither run past its buffers nor make it
// allocate without bound.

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
