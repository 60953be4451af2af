/*
 * Packs bytes into a raw DEFLATE stream and unpacks such a stream again. On the way in, Parse
 * turns the input into literal and repeat tokens, Deflate cuts the tokens into blocks, and
 * WriteBlock prices each block in three forms and writes the cheapest through one BitWriter shared
 * by the blocks. On the way out, Inflater reads bit by bit, rebuilds a block's Huffman tables from
 * code lengths and appends to one output buffer, from which later repeats copy. The two halves
 * share only the base and extra-bit tables, so a change there alters both directions.
 */
#include "editor/deflate.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

namespace sb::editor {
namespace {

// Lengths 3..258 and distances 1..32768: base values and extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Entry 27 could also reach 258 (227 + 31), but LengthIndex searches from the top and so gives 258
// the last entry, which needs no extra bits.
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// ---------------------------------------------------------------------------
// Compression.

class BitWriter {
 public:
  // Values go least significant bit first, the opposite of Code. A count of 0 writes nothing,
  // which the symbols without extra bits rely on.
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  /// Bits written so far.
  size_t bitCount() const { return 8 * out_.size() + static_cast<size_t>(nbits_); }
  /// Pads with zero bits to the next byte.
  void AlignToByte() {
    while (nbits_ != 0) Bit(0);
  }
  // The unused high bits of a last partial byte are zero. The buffer is moved out, so the writer
  // is spent afterwards.
  ByteVector Finish() {
    if (nbits_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
    return std::move(out_);
  }

 private:
  // Fills a byte from its lowest bit up; `b` must be 0 or 1. A full byte is flushed at once, so
  // nbits_ stays within 0..7 between calls, which bitCount and Finish count on.
  void Bit(uint32_t b) {
    acc_ |= b << nbits_;
    if (++nbits_ == 8) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ = 0;
      nbits_ = 0;
    }
  }
  ByteVector out_;
  uint32_t acc_ = 0;
  int nbits_ = 0;
};

// One step of the parse: a literal byte (length 0) or a repeat of `length`
// bytes (3..258) from `distance` bytes back (1..32768).
struct Token {
  uint16_t length = 0;
  uint16_t value = 0;  // the literal byte, or the distance
};

// Index of the largest base not above `length`, which must be at least 3 or the search runs off
// the table. Length 20 gives index 12 (base 19), that is symbol 269 with the value 1 in 2 extra
// bits.
int LengthIndex(int length) {
  int li = 28;
  while (kLengthBase[li] > length) --li;
  return li;
}

// Like LengthIndex, for a distance of at least 1. Distance 100 gives index 13 (base 97) with the
// value 3 in 5 extra bits.
int DistIndex(int distance) {
  int di = 29;
  while (kDistBase[di] > distance) --di;
  return di;
}

// The parse of `input`: hash chains over three-byte prefixes, the longest
// repeat within the window, one byte of lazy matching.
std::vector<Token> Parse(const ByteVector& input) {
  constexpr int kHashBits = 12;
  constexpr int kWindow = 32768;
  constexpr int kMaxChain = 256;
  // head holds the newest position for each hash and prev links a position to the one before it
  // with the same hash; -1 ends a chain.
  std::vector<int> head(1 << kHashBits, -1);
  std::vector<int> prev(input.size(), -1);
  // Different prefixes can share a hash, since only the low four bits of the first byte survive
  // the mask. That is why `longest` compares the bytes themselves.
  auto hash = [&](size_t i) { return ((input[i] << 8) ^ (input[i + 1] << 4) ^ input[i + 2]) & ((1 << kHashBits) - 1); };
  auto insert = [&](size_t i) {
    // The last two positions have no three-byte prefix, and hashing them would read past the
    // input.
    if (i + 2 >= input.size()) return;
    const int h = hash(i);
    prev[i] = head[static_cast<size_t>(h)];
    head[static_cast<size_t>(h)] = static_cast<int>(i);
  };
  // The longest earlier repeat of the bytes at `i` (length 0 when none of 3).
  auto longest = [&](size_t i, int* bestDist) {
    int best = 0;
    if (i + 2 >= input.size()) return 0;
    const int maxLen = static_cast<int>(std::min<size_t>(258, input.size() - i));
    int candidate = head[static_cast<size_t>(hash(i))];
    // The chain limit bounds the work on input that repeats one prefix over and over, at the price
    // of perhaps missing a longer repeat further back.
    for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
      const int dist = static_cast<int>(i) - candidate;
      // Positions along a chain only get older, so once one is outside the window the rest are
      // too.
      if (dist > kWindow) break;
      // The candidate may overlap the bytes being matched. "aaaaaa" becomes one literal and a
      // repeat of length 5 at distance 1.
      int len = 0;
      while (len < maxLen && input[static_cast<size_t>(candidate + len)] == input[i + static_cast<size_t>(len)]) ++len;
      // Only a strictly longer repeat replaces the best, so among equal lengths the nearest wins,
      // and short distances take fewer extra bits.
      if (len > best) {
        best = len;
        *bestDist = dist;
        if (len == maxLen) break;
      }
      candidate = prev[static_cast<size_t>(candidate)];
    }
    return best >= 3 ? best : 0;
  };

  std::vector<Token> tokens;
  auto literal = [&](size_t i) { tokens.push_back({0, input[i]}); };
  auto match = [&](int len, int dist) { tokens.push_back({static_cast<uint16_t>(len), static_cast<uint16_t>(dist)}); };
  size_t i = 0;
  while (i < input.size()) {
    int dist = 0;
    int len = longest(i, &dist);
    if (len > 0 && i + 1 < input.size()) {
      // One byte later may start a longer repeat (lazy matching).
      int nextDist = 0;
      // Position i goes into the chains before i + 1 is searched, so that a repeat at distance 1
      // can be found there.
      insert(i);
      const int next = longest(i + 1, &nextDist);
      if (next > len) {
        literal(i);
        ++i;
        len = next;
        dist = nextDist;
      } else {
        match(len, dist);
        // Starts at 1 because i was inserted above. Inserting it twice would make prev[i] point to
        // i itself and trap the chain.
        for (int k = 1; k < len; ++k) insert(i + static_cast<size_t>(k));
        i += static_cast<size_t>(len);
        continue;
      }
    }
    if (len > 0) {
      match(len, dist);
      // Starts at 0: after the lazy step i has moved on to a byte that is not in the chains yet.
      for (int k = 0; k < len; ++k) insert(i + static_cast<size_t>(k));
      i += static_cast<size_t>(len);
    } else {
      literal(i);
      insert(i);
      ++i;
    }
  }
  return tokens;
}

// Huffman code lengths for `freq` of at most `maxBits` each: a Huffman tree
// (ties broken by node number, so every machine makes the same code), its
// frequencies halved until it is shallow enough. A code of one used symbol
// gets a second one, so that every code is complete.
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> freq, int maxBits) {
  const size_t n = freq.size();
  std::vector<uint8_t> lengths(n, 0);
  std::vector<size_t> used;
  for (size_t s = 0; s < n; ++s) {
    if (freq[s] > 0) used.push_back(s);
  }
  if (used.empty()) return lengths;
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    // The partner is symbol 0, or 1 when 0 is the used one, so `freq` needs at least two entries.
    lengths[used[0] == 0 ? 1 : 0] = 1;
    return lengths;
  }
  for (;;) {
    // Nodes 0..m-1 are the used symbols, the rest the tree's inner nodes.
    const size_t m = used.size();
    std::vector<uint64_t> weight;
    for (size_t s : used) weight.push_back(freq[s]);
    // m leaves need m - 1 inner nodes. The root's own entry stays 0 and is not read.
    std::vector<size_t> parent(2 * m - 1, 0);
    using Entry = std::pair<uint64_t, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (size_t k = 0; k < m; ++k) queue.push({weight[k], k});
    while (queue.size() > 1) {
      const Entry a = queue.top();
      queue.pop();
      const Entry b = queue.top();
      queue.pop();
      // The new node's number is taken before its weight is pushed, so that number and index in
      // `weight` agree.
      const size_t node = weight.size();
      weight.push_back(a.first + b.first);
      parent[a.second] = node;
      parent[b.second] = node;
      queue.push({weight.back(), node});
    }
    // Depths from the root (the last node) down: parents come after children.
    std::vector<int> depth(weight.size(), 0);
    // Walks from the node below the root down to 0, so a parent's depth is ready before its
    // children ask for it. Frequencies 1, 1, 2 join nodes 0 and 1 into node 3, then 2 and 3 into
    // root 4, which gives the lengths 2, 2, 1.
    for (size_t k = weight.size() - 1; k-- > 0;) depth[k] = depth[parent[k]] + 1;
    int deepest = 0;
    for (size_t k = 0; k < m; ++k) deepest = std::max(deepest, depth[k]);
    if (deepest <= maxBits) {
      for (size_t k = 0; k < m; ++k) lengths[used[k]] = static_cast<uint8_t>(depth[k]);
      return lengths;
    }
    // Halving evens out the weights and so flattens the tree, while the low bit keeps a used
    // symbol from dropping to zero: 1, 5, 40 become 1, 3, 21. The loop ends, since weights that
    // are all 1 give a balanced tree, at most 9 deep for 286 symbols and 5 for 19.
    for (size_t s : used) freq[s] = (freq[s] >> 1) | 1u;
  }
}

// Canonical codes of `lengths` (RFC 1951, 3.2.2).
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  std::array<uint16_t, 16> count{};
  for (uint8_t l : lengths) count[l]++;
  // Symbols without a code must not push up the first code of length 1.
  count[0] = 0;
  std::array<uint16_t, 16> next{};
  uint16_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = static_cast<uint16_t>((code + count[static_cast<size_t>(bits - 1)]) << 1);
    next[static_cast<size_t>(bits)] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

// A block's literal/length and distance codes, as lengths and codes.
struct BlockCodes {
  std::vector<uint8_t> lit, dist;
  std::vector<uint16_t> litCode, distCode;
};

BlockCodes FixedCodes() {
  BlockCodes c;
  // Symbols 286 and 287 are not written by the compressor, but they belong to the fixed code:
  // without them the nine-bit codes would start at a lower value than 400.
  c.lit.assign(288, 8);
  for (int s = 144; s < 256; ++s) c.lit[static_cast<size_t>(s)] = 9;
  for (int s = 256; s < 280; ++s) c.lit[static_cast<size_t>(s)] = 7;
  c.dist.assign(30, 5);
  c.litCode = CanonicalCodes(c.lit);
  c.distCode = CanonicalCodes(c.dist);
  return c;
}

// The code-length alphabet's run-length form of `lengths` (RFC 1951,
// 3.2.7): each entry a symbol 0..18 and the value of its extra bits.
std::vector<std::pair<uint8_t, uint8_t>> LengthRuns(const std::vector<uint8_t>& lengths) {
  std::vector<std::pair<uint8_t, uint8_t>> out;
  size_t i = 0;
  while (i < lengths.size()) {
    const uint8_t l = lengths[i];
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == l) ++run;
    i += run;
    if (l == 0) {
      while (run >= 11) {
        const size_t r = std::min<size_t>(run, 138);
        out.push_back({18, static_cast<uint8_t>(r - 11)});
        run -= r;
      }
      if (run >= 3) {
        out.push_back({17, static_cast<uint8_t>(run - 3)});
        run = 0;
      }
    } else {
      // Symbol 16 repeats the length before it, so the first of a run is written out in full.
      out.push_back({l, 0});
      --run;
      while (run >= 3) {
        const size_t r = std::min<size_t>(run, 6);
        out.push_back({16, static_cast<uint8_t>(r - 3)});
        run -= r;
      }
    }
    // What is left is too short for a repeat symbol, which covers at least 3.
    for (; run > 0; --run) out.push_back({l, 0});
  }
  return out;
}

constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr int kRunExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// A block with codes of its own: the header that describes them, then the
// codes themselves.
struct DynamicHeader {
  BlockCodes codes;
  // These are real counts; WriteBlock subtracts the minimum of 257, 1 and 4 when it writes them.
  int hlit = 257, hdist = 1, hclen = 4;
  std::vector<uint8_t> runLengths;  // of the code-length alphabet
  std::vector<uint16_t> runCodes;
  std::vector<std::pair<uint8_t, uint8_t>> runs;
  size_t bits = 0;  // of the header
};

DynamicHeader DynamicCodes(const Token* tokens, size_t count) {
  std::vector<uint32_t> litFreq(286, 0), distFreq(30, 0);
  for (size_t k = 0; k < count; ++k) {
    const Token& t = tokens[k];
    if (t.length == 0) {
      litFreq[t.value]++;
    } else {
      litFreq[static_cast<size_t>(257 + LengthIndex(t.length))]++;
      distFreq[static_cast<size_t>(DistIndex(t.value))]++;
    }
  }
  // The end-of-block symbol occurs once in each block without being a token, so it has to be
  // counted by hand to get a code.
  litFreq[256] = 1;
  DynamicHeader h;
  h.codes.lit = CodeLengths(litFreq, 15);
  h.codes.dist = CodeLengths(distFreq, 15);
  // A block without repeats still declares one distance code; two of one
  // bit keep the code complete.
  if (std::all_of(h.codes.dist.begin(), h.codes.dist.end(), [](uint8_t l) { return l == 0; })) {
    h.codes.dist[0] = h.codes.dist[1] = 1;
  }
  h.codes.litCode = CanonicalCodes(h.codes.lit);
  h.codes.distCode = CanonicalCodes(h.codes.dist);
  // Drops the unused symbols at the end. The count starts at 257, so the end-of-block symbol 256
  // is included whatever the tokens are.
  while (h.hlit < 286 && std::any_of(h.codes.lit.begin() + h.hlit, h.codes.lit.end(), [](uint8_t l) { return l; })) {
    ++h.hlit;
  }
  h.hdist = 30;
  while (h.hdist > 1 && h.codes.dist[static_cast<size_t>(h.hdist - 1)] == 0) --h.hdist;
  // Both length lists are run-length coded as one sequence, so a run may cross from the literal
  // codes into the distance codes.
  std::vector<uint8_t> all(h.codes.lit.begin(), h.codes.lit.begin() + h.hlit);
  all.insert(all.end(), h.codes.dist.begin(), h.codes.dist.begin() + h.hdist);
  h.runs = LengthRuns(all);
  std::vector<uint32_t> runFreq(19, 0);
  for (const auto& r : h.runs) runFreq[r.first]++;
  // At most 7, because each of these lengths is written in a 3-bit field.
  h.runLengths = CodeLengths(runFreq, 7);
  h.runCodes = CanonicalCodes(h.runLengths);
  h.hclen = 19;
  while (h.hclen > 4 && h.runLengths[kCodeLengthOrder[h.hclen - 1]] == 0) --h.hclen;
  // 14 is the three count fields, 5 + 5 + 4 bits. The block's own 3 leading bits are added in
  // WriteBlock.
  h.bits = 14 + 3 * static_cast<size_t>(h.hclen);
  for (const auto& r : h.runs) h.bits += h.runLengths[r.first] + static_cast<size_t>(kRunExtraBits[r.first]);
  return h;
}

// Bits of the tokens (and the end of the block) in `codes`.
size_t CodedBits(const BlockCodes& codes, const Token* tokens, size_t count) {
  size_t bits = codes.lit[256];
  for (size_t k = 0; k < count; ++k) {
    const Token& t = tokens[k];
    if (t.length == 0) {
      bits += codes.lit[t.value];
    } else {
      const int li = LengthIndex(t.length);
      const int di = DistIndex(t.value);
      bits += codes.lit[static_cast<size_t>(257 + li)] + kLengthExtra[li] + codes.dist[static_cast<size_t>(di)] +
              kDistExtra[di];
    }
  }
  return bits;
}

// A repeat is written as length code, length extra bits, distance code, distance extra bits, the
// order in which Inflater::Codes reads them. The end-of-block code follows the last token.
void WriteTokens(BitWriter& w, const BlockCodes& codes, const Token* tokens, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const Token& t = tokens[k];
    if (t.length == 0) {
      w.Code(codes.litCode[t.value], codes.lit[t.value]);
      continue;
    }
    const int li = LengthIndex(t.length);
    const size_t ls = static_cast<size_t>(257 + li);
    w.Code(codes.litCode[ls], codes.lit[ls]);
    w.Bits(static_cast<uint32_t>(t.length - kLengthBase[li]), kLengthExtra[li]);
    const int di = DistIndex(t.value);
    const size_t ds = static_cast<size_t>(di);
    w.Code(codes.distCode[ds], codes.dist[ds]);
    w.Bits(static_cast<uint32_t>(t.value - kDistBase[di]), kDistExtra[di]);
  }
  w.Code(codes.litCode[256], codes.lit[256]);
}

// One block of `tokens`, which stand for input[begin, end): stored, with
// the fixed codes or with codes of its own, whichever is shortest.
void WriteBlock(BitWriter& w, const ByteVector& input, size_t begin, size_t end, const Token* tokens, size_t count,
                bool last) {
  static const BlockCodes fixed = FixedCodes();
  const DynamicHeader dynamic = DynamicCodes(tokens, count);
  const size_t fixedBits = 3 + CodedBits(fixed, tokens, count);
  const size_t dynamicBits = 3 + dynamic.bits + CodedBits(dynamic.codes, tokens, count);
  // Padding that a stored block needs after its 3 leading bits. With 10 bits written, 13 are in
  // use and 3 more reach the next byte; with 13 written none are needed.
  const size_t pad = (8 - (w.bitCount() + 3) % 8) % 8;
  const size_t storedBits = 3 + pad + 32 + 8 * (end - begin);
  // On a tie stored wins over both Huffman forms, and below fixed wins over dynamic, so the choice
  // depends on nothing but the input.
  if (storedBits <= fixedBits && storedBits <= dynamicBits) {
    w.Bits(last ? 1 : 0, 1);
    w.Bits(0, 2);
    w.AlignToByte();
    // Must fit in 16 bits. Deflate stops adding tokens at 32768 bytes, so a block holds at most
    // 32767 + 258 = 33025.
    const uint32_t len = static_cast<uint32_t>(end - begin);
    w.Bits(len, 16);
    w.Bits(len ^ 0xFFFFu, 16);
    for (size_t i = begin; i < end; ++i) w.Bits(input[i], 8);
    return;
  }
  w.Bits(last ? 1 : 0, 1);
  if (fixedBits <= dynamicBits) {
    w.Bits(1, 2);
    WriteTokens(w, fixed, tokens, count);
    return;
  }
  w.Bits(2, 2);
  w.Bits(static_cast<uint32_t>(dynamic.hlit - 257), 5);
  w.Bits(static_cast<uint32_t>(dynamic.hdist - 1), 5);
  w.Bits(static_cast<uint32_t>(dynamic.hclen - 4), 4);
  for (int k = 0; k < dynamic.hclen; ++k) w.Bits(dynamic.runLengths[kCodeLengthOrder[k]], 3);
  for (const auto& [symbol, extra] : dynamic.runs) {
    w.Code(dynamic.runCodes[symbol], dynamic.runLengths[symbol]);
    w.Bits(extra, kRunExtraBits[symbol]);
  }
  WriteTokens(w, dynamic.codes, tokens, count);
}

// ---------------------------------------------------------------------------
// Decompression.

struct Huffman {
  std::array<uint16_t, 16> counts{};
  std::array<uint16_t, 320> symbols{};
};

// Canonical codes from code lengths; false when the lengths over-subscribe.
bool Build(Huffman& h, const uint8_t* lengths, int n) {
  h.counts.fill(0);
  for (int i = 0; i < n; ++i) h.counts[lengths[i]]++;
  h.counts[0] = 0;
  int left = 1;
  for (int len = 1; len < 16; ++len) {
    // `left` is the number of codes still free at this length; each further bit doubles it. Three
    // codes of length 1 make it 2 - 3 = -1, and the lengths are refused.
    left <<= 1;
    left -= h.counts[len];
    if (left < 0) return false;
  }
  std::array<uint16_t, 16> offs{};
  // offs[n] is where the symbols of length n start; the loop below advances it as it fills them
  // in.
  for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.counts[len];
  for (int i = 0; i < n; ++i) {
    if (lengths[i] != 0) h.symbols[offs[lengths[i]]++] = static_cast<uint16_t>(i);
  }
  return true;
}

// Serves for one Run, which moves the output away. It keeps a reference to the input, which must
// outlive it.
class Inflater {
 public:
  Inflater(const ByteVector& in, size_t maxOutput) : in_(in), max_(maxOutput) {}

  // *out is set only on success. `error` must point to a string, as Fail writes through it
  // unchecked.
  bool Run(ByteVector* out, std::string* error) {
    bool last = false;
    while (!last) {
      int head = 0;
      if (!Bits(3, &head)) return Fail(error, "the code ends early");
      // The lowest of the 3 bits marks the last block and the upper two are its type: 5 is a last
      // block of type 2.
      last = head & 1;
      const int type = head >> 1;
      bool ok = false;
      if (type == 0) {
        ok = Stored(error);
      } else if (type == 1) {
        ok = FixedBlock(error);
      } else if (type == 2) {
        ok = DynamicBlock(error);
      } else {
        return Fail(error, "the code holds an unknown block type");
      }
      if (!ok) return false;
    }
    *out = std::move(out_);
    return true;
  }

 private:
  static bool Fail(std::string* error, const char* what) {
    *error = what;
    return false;
  }

  // Gathers bits least significant first, as BitWriter::Bits writes them. A count of 0 succeeds
  // with the value 0 even at the end of the input; on failure *value is left as it was.
  bool Bits(int count, int* value) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
      if (pos_ >= in_.size()) return false;
      v |= static_cast<uint32_t>((in_[pos_] >> bit_) & 1u) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++pos_;
      }
    }
    *value = static_cast<int>(v);
    return true;
  }

  // -1: the input ended; -2: no code matches.
  int Decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      int b = 0;
      if (!Bits(1, &b)) return -1;
      code |= b;
      const int count = h.counts[len];
      if (code - count < first) return h.symbols[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return -2;
  }

  bool Stored(std::string* error) {
    // Stored data starts on a byte boundary, so the rest of a begun byte is skipped.
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
    if (pos_ + 4 > in_.size()) return Fail(error, "the code ends early");
    const int len = in_[pos_] | (in_[pos_ + 1] << 8);
    const int nlen = in_[pos_ + 2] | (in_[pos_ + 3] << 8);
    pos_ += 4;
    if ((len ^ 0xFFFF) != nlen) return Fail(error, "the code holds a damaged block");
    if (pos_ + static_cast<size_t>(len) > in_.size()) return Fail(error, "the code ends early");
    // Checked before the copy, so the output does not grow beyond max_ even for a moment.
    if (out_.size() + static_cast<size_t>(len) > max_) return Fail(error, "the code unpacks to too much data");
    out_.insert(out_.end(), in_.begin() + static_cast<long>(pos_), in_.begin() + static_cast<long>(pos_ + len));
    pos_ += static_cast<size_t>(len);
    return true;
  }

  bool FixedBlock(std::string* error) {
    // Built on first use and shared by later blocks and inflaters; nothing changes it afterwards.
    static const std::pair<Huffman, Huffman> tables = [] {
      std::pair<Huffman, Huffman> t;
      uint8_t lengths[288];
      for (int i = 0; i < 144; ++i) lengths[i] = 8;
      for (int i = 144; i < 256; ++i) lengths[i] = 9;
      for (int i = 256; i < 280; ++i) lengths[i] = 7;
      for (int i = 280; i < 288; ++i) lengths[i] = 8;
      Build(t.first, lengths, 288);
      uint8_t dist[30];
      for (uint8_t& d : dist) d = 5;
      Build(t.second, dist, 30);
      return t;
    }();
    return Codes(tables.first, tables.second, error);
  }

  bool DynamicBlock(std::string* error) {
    int hlit = 0, hdist = 0, hclen = 0;
    if (!Bits(5, &hlit) || !Bits(5, &hdist) || !Bits(4, &hclen)) return Fail(error, "the code ends early");
    hlit += 257;
    hdist += 1;
    hclen += 4;
    // Five bits could ask for 288 and 32. The limits keep the sum at 316 or less, within
    // `lengths`.
    if (hlit > 286 || hdist > 30) return Fail(error, "the code holds a damaged block");
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Serves twice: first for the 19 code-length lengths, then, once lencode is built from them,
    // for the block's own lengths, which overwrite the old values. Entries that hclen leaves out
    // stay 0.
    uint8_t lengths[320] = {};
    for (int i = 0; i < hclen; ++i) {
      int v = 0;
      if (!Bits(3, &v)) return Fail(error, "the code ends early");
      lengths[kOrder[i]] = static_cast<uint8_t>(v);
    }
    Huffman lencode;
    if (!Build(lencode, lengths, 19)) return Fail(error, "the code holds a damaged block");
    int index = 0;
    while (index < hlit + hdist) {
      int symbol = Decode(lencode);
      if (symbol < 0) return Fail(error, "the code holds a damaged block");
      if (symbol < 16) {
        lengths[index++] = static_cast<uint8_t>(symbol);
        continue;
      }
      int repeat = 0, value = 0, extra = 0;
      if (symbol == 16) {
        if (index == 0) return Fail(error, "the code holds a damaged block");
        value = lengths[index - 1];
        if (!Bits(2, &extra)) return Fail(error, "the code ends early");
        repeat = 3 + extra;
      } else if (symbol == 17) {
        if (!Bits(3, &extra)) return Fail(error, "the code ends early");
        repeat = 3 + extra;
      } else {
        if (!Bits(7, &extra)) return Fail(error, "the code ends early");
        repeat = 11 + extra;
      }
      // A run may cross from literal to distance lengths but not pass the end of both.
      if (index + repeat > hlit + hdist) return Fail(error, "the code holds a damaged block");
      while (repeat-- > 0) lengths[index++] = static_cast<uint8_t>(value);
    }
    // Without a code for symbol 256 the block could not end.
    if (lengths[256] == 0) return Fail(error, "the code holds a damaged block");
    Huffman lit, dist;
    if (!Build(lit, lengths, hlit) || !Build(dist, lengths + hlit, hdist)) {
      return Fail(error, "the code holds a damaged block");
    }
    return Codes(lit, dist, error);
  }

  bool Codes(const Huffman& lit, const Huffman& dist, std::string* error) {
    for (;;) {
      const int symbol = Decode(lit);
      if (symbol < 0) return Fail(error, "the code holds a damaged block");
      if (symbol < 256) {
        if (out_.size() >= max_) return Fail(error, "the code unpacks to too much data");
        out_.push_back(static_cast<uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) return true;
      const int li = symbol - 257;
      // The fixed code can yield symbols 286 and 287, which have no entry in the length tables.
      if (li >= 29) return Fail(error, "the code holds a damaged block");
      int extra = 0;
      if (!Bits(kLengthExtra[li], &extra)) return Fail(error, "the code ends early");
      const int length = kLengthBase[li] + extra;
      const int di = Decode(dist);
      if (di < 0 || di >= 30) return Fail(error, "the code holds a damaged block");
      if (!Bits(kDistExtra[di], &extra)) return Fail(error, "the code ends early");
      const size_t distance = static_cast<size_t>(kDistBase[di] + extra);
      // A repeat may reach into earlier blocks, as out_ holds the whole output, but not before its
      // first byte.
      if (distance > out_.size()) return Fail(error, "the code holds a damaged block");
      if (out_.size() + static_cast<size_t>(length) > max_) return Fail(error, "the code unpacks to too much data");
      // Copied one byte at a time because the source may overlap what is being written: length 5
      // at distance 1 repeats the last byte five times.
      for (int i = 0; i < length; ++i) out_.push_back(out_[out_.size() - distance]);
    }
  }

  const ByteVector& in_;
  size_t max_;
  // The next bit to read is bit bit_ (0..7, lowest first) of byte pos_.
  size_t pos_ = 0;
  int bit_ = 0;
  ByteVector out_;
};

}  // namespace

ByteVector Deflate(const ByteVector& input) {
  // Blocks of at most kBlockBytes of input, each coded as suits it best (a
  // stored block holds at most 65535 bytes).
  constexpr size_t kBlockBytes = 32768;
  const std::vector<Token> tokens = Parse(input);
  BitWriter w;
  size_t first = 0, begin = 0;
  // The body runs once even for empty input, because a stream needs a last block; that block holds
  // only the end-of-block code.
  do {
    size_t last = first, end = begin;
    while (last < tokens.size() && end - begin < kBlockBytes) {
      // `end` advances by the input bytes a token stands for, so that [begin, end) matches the
      // tokens if the block is stored. Tokens are not split between blocks.
      end += tokens[last].length == 0 ? 1 : tokens[last].length;
      ++last;
    }
    WriteBlock(w, input, begin, end, tokens.data() + first, last - first, last == tokens.size());
    first = last;
    begin = end;
  } while (first < tokens.size());
  return w.Finish();
}

std::optional<ByteVector> Inflate(const ByteVector& input, size_t maxOutput, std::string* error) {
  ByteVector out;
  Inflater inflater(input, maxOutput);
  if (!inflater.Run(&out, error)) return std::nullopt;
  return out;
}

}  // namespace sb::editor
