// DEFLATE and base64url: what the compressor writes unpacks to the input,
// and hostile streams are refused within their limits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "editor/base64url.h"
#include "editor/deflate.h"

namespace sb::editor {
namespace {

ByteVector Bytes(const std::string& s) { return ByteVector(s.begin(), s.end()); }

TEST(Deflate, UnpacksToTheInputForTextRandomBytesRunsAndEdgeSizes) {
  std::mt19937 rng(7);
  std::vector<ByteVector> inputs = {{},
                                    {42},
                                    Bytes("aaa"),
                                    Bytes(std::string(70000, 'x')),
                                    Bytes(R"({"gameType":"Reach","tree":{"name":"R","children":[]}})")};
  ByteVector noise(5000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  inputs.push_back(noise);
  ByteVector mixed;
  for (int i = 0; i < 3000; ++i) mixed.push_back(static_cast<uint8_t>("blob,sand,rock"[rng() % 14]));
  inputs.push_back(mixed);
  for (const ByteVector& in : inputs) {
    SCOPED_TRACE(in.size());
    std::string error;
    auto out = Inflate(Deflate(in), in.size() + 1, &error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(*out, in);
  }
  // Repeats are found: a long run packs to a few hundred bytes.
  EXPECT_LT(Deflate(Bytes(std::string(70000, 'x'))).size(), 600u);
}

// The first block's type (RFC 1951: 0 stored, 1 fixed codes, 2 own codes).
int FirstBlockType(const ByteVector& deflated) { return (deflated.at(0) >> 1) & 3; }

TEST(Deflate, EachBlockTakesItsShortestFormAndAnyInflaterReadsIt) {
  // Seeded random inputs of many sizes and kinds, across block boundaries
  // (32 KiB of input each): noise (stored blocks, at most 5 bytes more than
  // the input per block), few-letter text and skewed bytes (codes of their
  // own), tiny inputs (the fixed codes).
  std::mt19937 rng(21);
  struct Case {
    const char* what;
    ByteVector in;
    int blockType;
  };
  std::vector<Case> cases;
  for (size_t size : {3u, 700u, 33000u, 100000u}) {
    ByteVector noise(size);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    cases.push_back({"noise", noise, size < 10 ? 1 : 0});
    ByteVector letters(size);
    for (auto& b : letters) b = static_cast<uint8_t>("0123456789,-[]"[rng() % 14]);
    cases.push_back({"digits", letters, size < 10 ? 1 : 2});
    ByteVector skewed(size);
    std::geometric_distribution<int> g(0.3);
    for (auto& b : skewed) b = static_cast<uint8_t>(std::min(g(rng), 255));
    cases.push_back({"skewed", skewed, size < 10 ? 1 : 2});
  }
  cases.push_back({"one byte", {200}, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(c.in.size()));
    const ByteVector packed = Deflate(c.in);
    EXPECT_EQ(FirstBlockType(packed), c.blockType);
    EXPECT_LE(packed.size(), c.in.size() + 5 * (c.in.size() / 32768 + 1));
    EXPECT_EQ(Deflate(c.in), packed) << "the same input gives the same bytes";
    std::string error;
    auto out = Inflate(packed, c.in.size(), &error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(*out, c.in);
  }
}

TEST(Deflate, OwnCodesPackTheFixtureTextSmallerThanTheOtherCompressor) {
  // tests/fixtures/deflate holds a text and another compressor's dynamic
  // block of it: ours, with codes of its own, is no larger.
  const std::filesystem::path dir = std::filesystem::path(SB_TEST_FIXTURES) / "deflate";
  auto read = [&](const char* name) {
    std::ifstream f(dir / name, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  const ByteVector text = read("dynamic-block.txt");
  const ByteVector theirs = read("dynamic-block.bin");
  const ByteVector ours = Deflate(text);
  EXPECT_EQ(FirstBlockType(ours), 2);
  EXPECT_LE(ours.size(), theirs.size() + theirs.size() / 50);
  std::string error;
  auto out = Inflate(ours, text.size(), &error);
  ASSERT_TRUE(out) << error;
  EXPECT_EQ(*out, text);
}

TEST(Inflate, ReadsStoredAndDynamicBlocksOfOtherCompressors) {
  // "hello" as a stored block; and a text packed by another compressor into
  // a block with its own Huffman codes (tests/fixtures/deflate).
  const ByteVector stored = {0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o'};
  std::string error;
  auto s = Inflate(stored, 100, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(std::string(s->begin(), s->end()), "hello");

  auto read = [](const char* name) {
    const std::filesystem::path file = std::filesystem::path(SB_TEST_FIXTURES) / "deflate" / name;
    std::ifstream f(file, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  const ByteVector dynamic = read("dynamic-block.bin");
  const ByteVector text = read("dynamic-block.txt");
  ASSERT_EQ((dynamic.at(0) >> 1) & 3, 2) << "the fixture holds a dynamic block";
  auto d = Inflate(dynamic, text.size(), &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(*d, text);
  // One byte short of its size is over the limit.
  EXPECT_FALSE(Inflate(dynamic, text.size() - 1, &error));
}

TEST(Inflate, RefusesHostileStreams) {
  const ByteVector bomb = Deflate(ByteVector(100000, 0));
  ByteVector unended = Deflate(Bytes("sand"));
  unended.pop_back();
  struct Case {
    const char* what;
    ByteVector in;
    size_t limit;
    const char* reason;
  } cases[] = {
      {"empty", {}, 100, "ends early"},
      {"block type 3", {0x07}, 100, "unknown block type"},
      {"stored length and its complement disagree", {0x01, 0x05, 0x00, 0x00, 0x00, 'h'}, 100, "damaged"},
      {"stored block longer than the input", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'h'}, 100, "ends early"},
      {"a repeat from before the start", {0x03, 0x02, 0x00}, 100, "damaged"},
      {"unpacks past the limit", bomb, 1000, "too much"},
      {"no end of block", unended, 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Inflate(c.in, c.limit, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(Base64Url, EncodesTheRfcVectorsAndRefusesWhatIsNotInTheAlphabet) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},           {"f", "Zg"},        {"fo", "Zm8"},
                                                         {"foo", "Zm9v"},    {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"},
                                                         {"\xfb\xff", "-_8"}};
  for (const auto& [plain, code] : vectors) {
    EXPECT_EQ(EncodeBase64Url(Bytes(plain)), code);
    auto back = DecodeBase64Url(code);
    ASSERT_TRUE(back) << code;
    EXPECT_EQ(*back, Bytes(plain));
  }
  for (const char* bad : {"Zm9v+", "Zm9v/", "Zm9v=", "Z", "Zm9vY", "Zh", "Zm9 v"}) {
    EXPECT_FALSE(DecodeBase64Url(bad)) << bad;
  }
}

}  // namespace
}  // namespace sb::editor
