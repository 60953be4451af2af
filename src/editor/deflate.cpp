#include "editor/deflate.h"

#include <array>

namespace sb::editor {
namespace {

// Lengths 3..258 and distances 1..32768: base values and extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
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
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  ByteVector Finish() {
    if (nbits_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
    return std::move(out_);
  }

 private:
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

void FixedLiteral(BitWriter& w, int symbol) {
  if (symbol < 144) {
    w.Code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    w.Code(0x190 + (symbol - 144), 9);
  } else if (symbol < 280) {
    w.Code(symbol - 256, 7);
  } else {
    w.Code(0xC0 + (symbol - 280), 8);
  }
}

void Match(BitWriter& w, int length, int distance) {
  int li = 28;
  while (kLengthBase[li] > length) --li;
  FixedLiteral(w, 257 + li);
  w.Bits(static_cast<uint32_t>(length - kLengthBase[li]), kLengthExtra[li]);
  int di = 29;
  while (kDistBase[di] > distance) --di;
  w.Code(static_cast<uint32_t>(di), 5);
  w.Bits(static_cast<uint32_t>(distance - kDistBase[di]), kDistExtra[di]);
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
    left <<= 1;
    left -= h.counts[len];
    if (left < 0) return false;
  }
  std::array<uint16_t, 16> offs{};
  for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.counts[len];
  for (int i = 0; i < n; ++i) {
    if (lengths[i] != 0) h.symbols[offs[lengths[i]]++] = static_cast<uint16_t>(i);
  }
  return true;
}

class Inflater {
 public:
  Inflater(const ByteVector& in, size_t maxOutput) : in_(in), max_(maxOutput) {}

  bool Run(ByteVector* out, std::string* error) {
    bool last = false;
    while (!last) {
      int head = 0;
      if (!Bits(3, &head)) return Fail(error, "the code ends early");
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
    if (out_.size() + static_cast<size_t>(len) > max_) return Fail(error, "the code unpacks to too much data");
    out_.insert(out_.end(), in_.begin() + static_cast<long>(pos_), in_.begin() + static_cast<long>(pos_ + len));
    pos_ += static_cast<size_t>(len);
    return true;
  }

  bool FixedBlock(std::string* error) {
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
    if (hlit > 286 || hdist > 30) return Fail(error, "the code holds a damaged block");
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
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
      if (index + repeat > hlit + hdist) return Fail(error, "the code holds a damaged block");
      while (repeat-- > 0) lengths[index++] = static_cast<uint8_t>(value);
    }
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
      if (li >= 29) return Fail(error, "the code holds a damaged block");
      int extra = 0;
      if (!Bits(kLengthExtra[li], &extra)) return Fail(error, "the code ends early");
      const int length = kLengthBase[li] + extra;
      const int di = Decode(dist);
      if (di < 0 || di >= 30) return Fail(error, "the code holds a damaged block");
      if (!Bits(kDistExtra[di], &extra)) return Fail(error, "the code ends early");
      const size_t distance = static_cast<size_t>(kDistBase[di] + extra);
      if (distance > out_.size()) return Fail(error, "the code holds a damaged block");
      if (out_.size() + static_cast<size_t>(length) > max_) return Fail(error, "the code unpacks to too much data");
      for (int i = 0; i < length; ++i) out_.push_back(out_[out_.size() - distance]);
    }
  }

  const ByteVector& in_;
  size_t max_;
  size_t pos_ = 0;
  int bit_ = 0;
  ByteVector out_;
};

}  // namespace

ByteVector Deflate(const ByteVector& input) {
  constexpr int kHashBits = 12;
  constexpr int kWindow = 32768;
  constexpr int kMaxChain = 256;
  std::vector<int> head(1 << kHashBits, -1);
  std::vector<int> prev(input.size(), -1);
  auto hash = [&](size_t i) { return ((input[i] << 8) ^ (input[i + 1] << 4) ^ input[i + 2]) & ((1 << kHashBits) - 1); };
  auto insert = [&](size_t i) {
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
    for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
      const int dist = static_cast<int>(i) - candidate;
      if (dist > kWindow) break;
      int len = 0;
      while (len < maxLen && input[static_cast<size_t>(candidate + len)] == input[i + static_cast<size_t>(len)]) ++len;
      if (len > best) {
        best = len;
        *bestDist = dist;
        if (len == maxLen) break;
      }
      candidate = prev[static_cast<size_t>(candidate)];
    }
    return best >= 3 ? best : 0;
  };

  BitWriter w;
  w.Bits(1, 1);  // the last block
  w.Bits(1, 2);  // fixed codes
  size_t i = 0;
  while (i < input.size()) {
    int dist = 0;
    int len = longest(i, &dist);
    if (len > 0 && i + 1 < input.size()) {
      // One byte later may start a longer repeat (lazy matching).
      int nextDist = 0;
      insert(i);
      const int next = longest(i + 1, &nextDist);
      if (next > len) {
        FixedLiteral(w, input[i]);
        ++i;
        len = next;
        dist = nextDist;
      } else {
        Match(w, len, dist);
        for (int k = 1; k < len; ++k) insert(i + static_cast<size_t>(k));
        i += static_cast<size_t>(len);
        continue;
      }
    }
    if (len > 0) {
      Match(w, len, dist);
      for (int k = 0; k < len; ++k) insert(i + static_cast<size_t>(k));
      i += static_cast<size_t>(len);
    } else {
      FixedLiteral(w, input[i]);
      insert(i);
      ++i;
    }
  }
  FixedLiteral(w, 256);
  return w.Finish();
}

std::optional<ByteVector> Inflate(const ByteVector& input, size_t maxOutput, std::string* error) {
  ByteVector out;
  Inflater inflater(input, maxOutput);
  if (!inflater.Run(&out, error)) return std::nullopt;
  return out;
}

}  // namespace sb::editor
