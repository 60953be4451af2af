/*
 * Pins the save format to a byte sequence built by hand, so a writer and reader that agree on the
 * same mistake still fail. FirstStartFile supplies those 179 bytes; the refusal tests cut, extend
 * or overwrite a copy and pass it to ReadPlayerData, expecting an empty result and a message. The
 * offset constants say where to strike, so they and FirstStartFile must change together. Further
 * tests send values through the writer and back, in memory and through a file on disk.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/save_file.h"
#include "support/gl_fixture.h"

namespace sb::game {
namespace {

using platform::Bytes;

void Append(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }
// Appends the characters without the terminating zero and without a length; the caller must put
// the length byte in front.
void Append(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }

// The save file of a first start, written out by hand from the format.
Bytes FirstStartFile() {
  Bytes b;
  // Record type 0, then four 32-bit values: root id 1, header id -1, major version 1, minor
  // version 0. That makes 1 + 4 * 4 = 17 bytes, so the library record starts at offset 17.
  Append(b, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  Append(b, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x46});  // library 2, name of 70 bytes
  Append(b, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  Append(b, {0x05, 0x01, 0x00, 0x00, 0x00, 0x0A});  // class, object 1, name of 10 bytes
  Append(b, "PlayerData");
  Append(b, {0x05, 0x00, 0x00, 0x00});  // 5 members
  // The names are stored as a length byte and the text, in the order in which the values follow.
  // They take 6 + 6 + 10 + 8 + 7 = 37 bytes, the sum kTypesAt adds up.
  Append(b, {0x05});
  Append(b, "level");
  Append(b, {0x05});
  Append(b, "coins");
  Append(b, {0x09});
  Append(b, "hapticsOn");
  Append(b, {0x07});
  Append(b, "soundOn");
  Append(b, {0x06});
  Append(b, "nbHint");
  Append(b, {0x00, 0x00, 0x00, 0x00, 0x00});  // all primitive
  Append(b, {0x08, 0x08, 0x01, 0x01, 0x08});  // Int32 Int32 Boolean Boolean Int32
  Append(b, {0x02, 0x00, 0x00, 0x00});        // library 2
  // The values in member order, with no names or padding between them: level 1, coins 0, hapticsOn
  // false, soundOn false, nbHint 3. A Boolean takes one byte, so this is 4 + 4 + 1 + 1 + 4 = 14
  // bytes.
  Append(b, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00});
  Append(b, {0x0B});
  return b;
}

// Offset of the library name's length byte.
constexpr size_t kLibraryNameLengthAt = 22;

TEST(SaveFileTest, FirstStartFileMatchesTheFormatByteForByte) {
  EXPECT_EQ(WritePlayerData(PlayerData::FirstStart()), FirstStartFile());
  // Ties the offset constant to the bytes: if the header or library record changed length, the
  // tests that patch by offset would strike the wrong field.
  ASSERT_EQ(FirstStartFile()[kLibraryNameLengthAt], 0x46);
}

TEST(SaveFileTest, ValuesAreLittleEndianAtTheEnd) {
  // The four bytes of level differ, so a swapped order shows, and -2 must come out as FE FF FF FF,
  // its two's complement form.
  Bytes b = WritePlayerData(PlayerData{0x01020304, -2, true, false, 7});
  // The last 15 bytes are the 14 bytes of values and the closing 0x0B.
  Bytes tail(b.end() - 15, b.end());
  EXPECT_EQ(tail, (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x0B}));
}

class SaveFileRoundTripTest : public ::testing::TestWithParam<PlayerData> {};

TEST_P(SaveFileRoundTripTest, ReadsBackWhatWasWritten) {
  std::string error;
  auto back = ReadPlayerData(WritePlayerData(GetParam()), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, GetParam());
}

// Covers zero, negative numbers, both limits of a 32-bit integer and the four combinations of the
// two flags. The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int
// before the minus sign is applied.
INSTANTIATE_TEST_SUITE_P(Values, SaveFileRoundTripTest,
                         ::testing::Values(PlayerData::FirstStart(), PlayerData{2, 0, false, false, 3},
                                           PlayerData{57, 1200, true, false, 0}, PlayerData{1, 5, false, true, 99},
                                           PlayerData{0, 0, true, true, 0}, PlayerData{-5, -1, false, false, -3},
                                           PlayerData{2147483647, -2147483647 - 1, true, true, 2147483647}));

TEST(SaveFileTest, AcceptsAnyModuleNameAndNonZeroBooleans) {
  Bytes b;
  Append(b, {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  // A module name of 130 bytes: its length takes two bytes (0x82 0x01).
  Append(b, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x82, 0x01});
  b.insert(b.end(), 130, 'm');
  Bytes first = FirstStartFile();
  // Offset 93, the first byte after the 70-byte library name. From here on the bytes of the first
  // start are reused, so only the library name differs until soundOn is patched below.
  const size_t classAt = kLibraryNameLengthAt + 1 + 70;
  b.insert(b.end(), first.begin() + static_cast<long>(classAt), first.end());
  // Counted from the end: 0x0B is the last byte, nbHint takes the four before it, and soundOn is
  // the sixth from the end. Its offset from the front has moved with the longer name.
  b[b.size() - 6] = 0x02;  // soundOn: any byte other than 0 is true
  std::string error;
  auto d = ReadPlayerData(b, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->level, 1);
  EXPECT_TRUE(d->soundOn);
  EXPECT_FALSE(d->hapticsOn);
  EXPECT_EQ(d->nbHint, 3);
}

TEST(SaveFileTest, EveryTruncationIsRefused) {
  const Bytes full = FirstStartFile();
  // Starts at 0, so the empty file is covered too, and stops one short of the full size, where
  // only the closing 0x0B is missing.
  for (size_t n = 0; n < full.size(); ++n) {
    std::string error;
    Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
    EXPECT_FALSE(ReadPlayerData(cut, &error)) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
}

TEST(SaveFileTest, TrailingBytesAreRefused) {
  Bytes b = FirstStartFile();
  b.push_back(0x00);
  std::string error;
  EXPECT_FALSE(ReadPlayerData(b, &error));
  // The offset named must be that of the extra byte itself, 179 here. Searching backwards from
  // position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(error.rfind("offset " + std::to_string(b.size() - 1) + ":", 0), 0u) << error;
}

struct Corruption {
  const char* name;
  size_t offset;
  uint8_t value;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class SaveFileCorruptionTest : public ::testing::TestWithParam<Corruption> {};

TEST_P(SaveFileCorruptionTest, IsRefusedAtItsOffset) {
  const Corruption& c = GetParam();
  Bytes b = FirstStartFile();
  ASSERT_LT(c.offset, b.size());
  // A case that writes the value already there would leave the file valid and test nothing; this
  // catches one that went stale after a format change.
  ASSERT_NE(b[c.offset], c.value);
  b[c.offset] = c.value;
  std::string error;
  EXPECT_FALSE(ReadPlayerData(b, &error));
  // The message names where the record that broke starts.
  EXPECT_EQ(error.rfind("offset ", 0), 0u) << error;
  // Skips the 7 characters of "offset "; stoul stops at the first character that is not a digit.
  size_t at = std::stoul(error.substr(7));
  EXPECT_LE(at, c.offset) << error;
  // The broken byte may lie up to four bytes after the reported start, as when a type byte or
  // length comes before it. A message that points further back fails.
  EXPECT_GE(at + 4, c.offset) << error;
}

// With the present names these come to 93, 113 and 150. In kMembersAt the terms are the record
// type, the object id, the class name with its length byte, and the member count.
const size_t kClassAt = kLibraryNameLengthAt + 1 + 70;
const size_t kMembersAt = kClassAt + 1 + 4 + 11 + 4;
const size_t kTypesAt = kMembersAt + 6 + 6 + 10 + 8 + 7;

// Each value is wrong for its place but leaves the file's size unchanged. In
// LibraryNameRunsPastTheEnd, 0xFF has its high bit set, so the next byte, 'A' (0x41), joins the
// length: 127 + 65 * 128 = 8447, far more than the file holds. The case names become test names,
// so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SaveFileCorruptionTest,
    ::testing::Values(Corruption{"HeaderRecordType", 0, 0x01}, Corruption{"RootId", 1, 0x02},
                      Corruption{"HeaderId", 5, 0x00}, Corruption{"MajorVersion", 9, 0x02},
                      Corruption{"MinorVersion", 13, 0x01}, Corruption{"LibraryRecordType", 17, 0x0D},
                      Corruption{"LibraryId", 18, 0x03}, Corruption{"LibraryNameRunsPastTheEnd", 22, 0xFF},
                      Corruption{"ClassRecordType", kClassAt, 0x04}, Corruption{"ObjectId", kClassAt + 1, 0x07},
                      Corruption{"ClassName", kClassAt + 6, 'p'}, Corruption{"MemberCount", kClassAt + 16, 0x04},
                      Corruption{"MemberName", kMembersAt + 1, 'L'},
                      Corruption{"MemberNameLength", kMembersAt + 6, 0x04},
                      Corruption{"BinaryType", kTypesAt + 2, 0x01}, Corruption{"PrimitiveType", kTypesAt + 5 + 2, 0x08},
                      Corruption{"ClassLibraryId", kTypesAt + 10, 0x01},
                      Corruption{"MessageEnd", kTypesAt + 14 + 14, 0x0C}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

TEST(SaveFileTest, HugeStringLengthsAreRefusedWithoutReading) {
  struct Case {
    const char* name;
    Bytes length;
  };
  // Lengths carry seven bits per byte, lowest first, and a set high bit means another byte
  // follows. So 80 80 80 80 08 is 8 << 28 = 2^31, one more than a signed 32-bit integer can hold.
  for (const Case& c :
       {Case{"2 GB", {0x80, 0x80, 0x80, 0x80, 0x08}}, Case{"2 GB less one", {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
        Case{"4 GB", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}, Case{"six length bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        Case{"length cut off", {0x80, 0x80}}}) {
    Bytes first = FirstStartFile();
    Bytes b(first.begin(), first.begin() + static_cast<long>(kLibraryNameLengthAt));
    b.insert(b.end(), c.length.begin(), c.length.end());
    // A set high bit on the last byte promises one more. Appending the rest of the file would
    // supply it and turn this into another case.
    if (c.length.back() & 0x80) {
      // nothing more: the length itself runs into the end
    } else {
      b.insert(b.end(), first.begin() + static_cast<long>(kLibraryNameLengthAt) + 1, first.end());
    }
    std::string error;
    EXPECT_FALSE(ReadPlayerData(b, &error)) << c.name;
    // The refusal must point at the length's first byte, offset 22, even if the fault shows only
    // in a later byte of it.
    EXPECT_EQ(error.rfind("offset " + std::to_string(kLibraryNameLengthAt) + ":", 0), 0u) << c.name << ": " << error;
  }
}

TEST(SaveFileTest, OversizedFilesAreRefusedUnread) {
  auto dir = test::MakeTempDir("save-big");
  auto path = dir / "kezc9de32XC2.dat";
  {
    std::ofstream out(path, std::ios::binary);
    Bytes b = FirstStartFile();
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    // Seeking past the end and writing one byte stretches the file to kMaxSaveFileSize + 11 bytes.
    // The enclosing block closes the stream, so the full size is on disk before the load.
    out.seekp(static_cast<long>(kMaxSaveFileSize) + 10);
    out.put('x');
  }
  std::string error;
  EXPECT_FALSE(LoadSaveFile(path, &error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
}

TEST(SaveFileTest, FileRoundTripAndMessagesNameTheFile) {
  auto dir = test::MakeTempDir("save-file");
  auto path = dir / "kezc9de32XC2.dat";
  std::string error;
  ASSERT_TRUE(WriteSaveFile(path, PlayerData{9, 1, true, true, 2}, &error)) << error;
  auto d = LoadSaveFile(path, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(*d, (PlayerData{9, 1, true, true, 2}));
  // The temporary stream is closed at the end of this statement, so the load below sees the whole
  // text. Opening it also truncates the good save written before.
  std::ofstream(path, std::ios::binary) << "not a save file";
  EXPECT_FALSE(LoadSaveFile(path, &error));
  EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
}

}  // namespace
}  // namespace sb::game
