// Share codes: every catalogue level travels through a code and back to the
// same text and tree; damaged, tampered and oversized codes are refused with
// a reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/base64url.h"
#include "editor/deflate.h"
#include "editor/share_code.h"
#include "level/level_file.h"
#include "level/level_writer.h"

namespace sb::editor {
namespace {

namespace fs = std::filesystem;

// A tap, then a short drag, both with finger 0, lifted before the win at frame 300. The events are
// in frame order, on the screen and paired press to lift, so ParseProof accepts what WriteProof
// makes of them.
Proof SmallProof() {
  using K = ProofEvent::Kind;
  Proof p;
  p.screenWidth = 1080;
  p.screenHeight = 1920;
  p.events = {{12, 0, K::Down, {540.0f, 900.0f}},
              {13, 0, K::Up, {540.0f, 900.0f}},
              {40, 0, K::Down, {540.0f, 1200.0f}},
              {41, 0, K::Move, {541.0f, 1190.0f}},
              {60, 0, K::Up, {541.0f, 1000.0f}}};
  p.wonFrame = 300;
  return p;
}

// Goes two folders up from the fixtures. The macro must not end in a slash, since parent_path
// would then take off only the slash.
fs::path Catalogue() { return fs::path(SB_TEST_FIXTURES).parent_path().parent_path() / "content/levels"; }

// Returns the writer's form of a level, not the file's own bytes, so tests can compare it exactly
// with text that went through a code. A file that does not load fails the test and gives an empty
// string, and no missing level is dereferenced.
std::string LevelText(const fs::path& file) {
  level::LevelResult r = level::LoadLevelFile(file);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.ok() ? level::WriteLevel(*r.level) : "";
}

TEST(ShareCode, EveryCatalogueLevelComesBackAsTheSameTextAndTree) {
  size_t largest = 0;
  int levels = 0;
  for (const auto& e : fs::directory_iterator(Catalogue())) {
    if (e.path().extension() != ".json") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++levels;
    const std::string text = LevelText(e.path());
    const std::string code = EncodeShareCode("My level", text, SmallProof());
    largest = std::max(largest, code.size());
    std::string error;
    auto shared = DecodeShareCode(code, &error);
    ASSERT_TRUE(shared) << error;
    EXPECT_EQ(shared->name, "My level");
    EXPECT_EQ(shared->levelText, text);
    // The text alone would not prove the tree: writing the decoded tree again must give the same
    // text.
    EXPECT_EQ(level::WriteLevel(*shared->level), text);
    // Proofs are compared by their written form, which covers the screen, the events and the
    // winning frame at once.
    EXPECT_EQ(WriteProof(shared->proof), WriteProof(SmallProof()));
    // Links and pasted text with spaces give the same code.
    EXPECT_EQ(CodeFromLink("https://example.invalid/play/#level=" + code + " \n"), code);
    EXPECT_EQ(CodeFromLink("  " + code), code);
  }
  // Guards against a wrong folder or a skipped file, where the loop would pass without testing
  // much. Adding or removing a catalogue level means changing this number.
  EXPECT_EQ(levels, 23);
  // Goes into the test report only; no limit is checked here.
  RecordProperty("largest_code", static_cast<int>(largest));
}

TEST(ShareCode, ACodeWhoseBlockHasTheFixedCodesStillOpens) {
  // Level 1's code as `sandblobs-cli share --level 1` made it while the
  // compressor wrote only the fixed codes: version 1 reads it as it is.
  std::ifstream f(fs::path(SB_TEST_FIXTURES) / "share/level-1-fixed-codes.code");
  std::string code;
  std::getline(f, code);
  const ByteVector packed = *DecodeBase64Url(code);
  // Byte 0 is the version and bytes 1 to 4 the checksum, so byte 5 starts the deflate stream. Its
  // lowest bit marks the last block and the next two give the block type, 1 being the fixed codes:
  // 0x03 shifted right once and masked with 3 gives 1.
  ASSERT_EQ((packed.at(5) >> 1) & 3, 1) << "the fixture's block has the fixed codes";
  std::string error;
  auto shared = DecodeShareCode(code, &error);
  ASSERT_TRUE(shared) << error;
  EXPECT_EQ(shared->name, "Level 1");
  EXPECT_EQ(shared->levelText, LevelText(Catalogue() / "Level_0_R.json"));
  // Packed again it is smaller and reads back the same.
  const std::string again = EncodeShareCode(shared->name, shared->levelText, shared->proof);
  EXPECT_LT(again.size(), code.size());
  auto back = DecodeShareCode(again, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(WriteProof(back->proof), WriteProof(shared->proof));
}

TEST(ShareCode, RefusesDamagedTamperedAndOversizedCodes) {
  const std::string text = LevelText(Catalogue() / "Level_0_R.json");
  const std::string good = EncodeShareCode("Two blobs", text, SmallProof());
  // Builds a code by hand from a version byte, the checksum of the plain text and the deflated
  // text, in that order. The checksum is right unless crcDelta is set, so a case reaches the check
  // it is meant for and is not stopped earlier as damaged.
  auto repack = [](uint8_t version, const std::string& plain, int crcDelta) {
    ByteVector bytes(plain.begin(), plain.end());
    // A valid code of other contents, with its own checksum (so that only
    // the intended fault is in it).
    std::string code = EncodeShareCode("x", "y", Proof{});
    auto packed = *DecodeBase64Url(code);
    ByteVector out = {version};
    // The usual CRC-32, bit by bit: it starts at all ones, is taken over the text before
    // compression and is inverted at the end. The delta is added after that, so 1 stores a value
    // one too high.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
      crc ^= b;
      for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc = (crc ^ 0xFFFFFFFFu) + static_cast<uint32_t>(crcDelta);
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    ByteVector d = Deflate(bytes);
    out.insert(out.end(), d.begin(), d.end());
    (void)packed;
    return EncodeBase64Url(out);
  };
  const std::string proof = WriteProof(SmallProof());
  std::string flipped = good;
  // An A becomes B and anything else becomes A, so the character really changes yet stays in the
  // alphabet, and the refusal comes from the contents.
  flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
  std::string unknownKeyLevel = text;
  // Position 1 is just inside the opening brace, so the text is still well-formed JSON with one
  // key too many.
  unknownKeyLevel.insert(1, "\"colour\":1,");
  // Keys holding an escaped newline: the message must still be one line.
  std::string newlineKeyLevel = text;
  newlineKeyLevel.insert(1, "\"a\\nb\":1,");
  // The reason is a part of the expected message. The cut-short case rounds half the length down
  // to a multiple of four, 501 to 500 for instance, so that whole base64 groups remain. The run of
  // spaces packs small, so it is refused for its unpacked size and not for the length of its code.
  struct Case {
    const char* what;
    std::string code;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty"},
      {"a character outside the alphabet", good.substr(0, 20) + "+" + good.substr(21), "not a level code"},
      {"cut short", good.substr(0, (good.size() / 2) & ~size_t{3}), "damaged"},
      {"one character changed", flipped, "damaged"},
      {"too long", std::string(kMaxShareCodeLength + 1, 'A'), "longer than"},
      {"another version", repack(2, "n\n" + proof + "\n" + text + "\n", 0), "another version"},
      {"checksum off by one", repack(1, "n\n" + proof + "\n" + text + "\n", 1), "checksum"},
      {"unpacks to too much", repack(1, std::string(kMaxSharedTextBytes + 10, ' '), 0), "too much"},
      {"parts missing", repack(1, "name only\n", 0), "parts are missing"},
      {"empty name", repack(1, "\n" + proof + "\n" + text + "\n", 0), "name is empty"},
      {"control character in the name", repack(1, "a\x1b[2Jb\n" + proof + "\n" + text + "\n", 0), "control"},
      {"a proof that is not one", repack(1, "n\n{\"screen\":[1,1]}\n" + text + "\n", 0), "proof"},
      {"a level the loader refuses", repack(1, "n\n" + proof + "\n" + unknownKeyLevel + "\n", 0), "unknown key"},
      {"a level key with a newline", repack(1, "n\n" + proof + "\n" + newlineKeyLevel + "\n", 0), "a\\nb"},
      {"a proof key with a newline",
       repack(1, "n\n{\"x\\ny\":1,\"screen\":[9,9],\"won\":1,\"events\":[]}\n" + text + "\n", 0), "x\\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(DecodeShareCode(c.code, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

TEST(Proof, TheReaderRefusesWhatNoRecorderWrites) {
  const std::string ok = WriteProof(SmallProof());
  std::string error;
  auto back = ParseProof(ok, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(WriteProof(*back), ok);
  // Each text departs from a valid proof in some way: a screen with one side, an event at frame 20
  // against a win at 10, an x of 5000 on a screen 1080 wide.
  const char* bad[] = {
      R"([])",
      R"({"screen":[1080,1920],"won":10,"events":[],"extra":1})",
      R"({"screen":[1080],"won":10,"events":[]})",
      R"({"screen":[1080,1920],"won":9999999,"events":[]})",
      R"({"screen":[1080,1920],"won":10,"events":[[1,0,1,5,5]]})",
      R"({"screen":[1080,1920],"won":10,"events":[[1,0,0,5,5],[1,0,0,6,6]]})",
      R"({"screen":[1080,1920],"won":10,"events":[[1,0,0,5000,5]]})",
      R"({"screen":[1080,1920],"won":10,"events":[[20,0,0,5,5]]})",
      R"({"screen":[1080,1920],"won":10,"events":[[1,0,4,5,5]]})",
      R"({"screen":[1080,1920],"won":10,"events":[[1,1,0,5,5]]})",
      R"({"screen":[1080,1920],"won":10,"events":[[1,0,0,5.5,5]]})",
      R"({"screen":[1080,1920],"won":10,"events":[[1,0,0,5,5],[1,0,1,-6,0]]})",
  };
  for (const char* text : bad) {
    EXPECT_FALSE(ParseProof(text, &error)) << text;
  }
}

TEST(ProofRecorder, RecordsWhatTheInputTakesAndReplaysItToTheSameTouches) {
  using K = platform::FingerEvent::Kind;
  platform::Input live;
  ProofRecorder r;
  live.SetObserver([&](const platform::FingerEvent& e) { r.Observe(e); });
  // A finger of the frames before the try (the tap that started it) is not
  // in it: a try starts once no finger is down.
  live.FingerDown(7, {1, 1});
  live.BeginFrame();
  live.FingerUp(7, {2, 2});
  live.BeginFrame();
  live.BeginFrame();
  // Frames are counted from here, so the first entry of seen is frame 0 of the proof.
  r.Start(390, 844, live.frameIndex());
  std::vector<std::vector<platform::Touch>> seen;
  // Events go in before BeginFrame and the touches are read after it. The replay below keeps this
  // order, or its touches would come a frame apart from these.
  auto frame = [&](auto events) {
    events();
    live.BeginFrame();
    seen.push_back(live.touches());
  };
  frame([&] { live.FingerDown(42, {10, 10}); });
  frame([&] {
    live.FingerDown(42, {12, 10});  // a repeated press: a move
    live.FingerDown(9, {300, 800});
  });
  frame([&] { live.FingerMove(42, {500, 900}); });  // off the screen: clamped
  frame([&] {
    live.FingerUp(42, {500, 900});
    live.FingerDown(42, {20, 20});  // the same id pressed again
  });
  // A frame without events: fingers that stay down must still show the same touches in the replay.
  frame([] {});
  r.Won(live.frameIndex());
  const Proof& p = r.proof();
  ASSERT_TRUE(r.won());
  EXPECT_TRUE(r.exact());
  std::string error;
  ASSERT_TRUE(ParseProof(WriteProof(p), &error)) << error;
  // Fingers 42 and 9 are both still down when Won is called.
  EXPECT_EQ(p.events.back().kind, K::Up) << "fingers still down are lifted at the win";

  // The replay gives the input the same touches, frame by frame, but for
  // the clamped point.
  platform::Input replay;
  // The place in the proof's events where the next frame goes on; each call takes it and returns
  // the new one.
  size_t next = 0;
  for (size_t f = 0; f < seen.size(); ++f) {
    next = ReplayProofFrame(p, static_cast<int32_t>(f), next, replay);
    replay.BeginFrame();
    // Stops the test on a different count, because the loop below indexes both lists together.
    ASSERT_EQ(replay.TouchCount(), static_cast<int>(seen[f].size())) << f;
    // Touches are matched by position in the list, so their order must agree too. Finger ids are
    // not compared.
    for (size_t i = 0; i < seen[f].size(); ++i) {
      EXPECT_EQ(replay.touches()[i].phase, seen[f][i].phase) << f;
      // The live input kept the point off the screen while the proof holds the clamped one: (500,
      // 900) becomes (390, 844). Points on the screen pass through unchanged.
      const vec2 want = glm::min(seen[f][i].position, vec2(390.0f, 844.0f));
      EXPECT_EQ(replay.touches()[i].position, want) << f;
    }
  }
}

}  // namespace
}  // namespace sb::editor
