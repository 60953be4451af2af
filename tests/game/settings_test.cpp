// The settings file beside the save file: the strict reader, and the store
// that loads it, keeps a damaged one aside and hands the choice to the
// engine's motion preference.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "game/play_data.h"
#include "game/save_file.h"
#include "game/settings_file.h"
#include "game/settings_store.h"
#include "platform/engine.h"
#include "platform/io/files.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "support/gl_fixture.h"

namespace sb::game {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as given, so a later comparison with the file's contents is exact on
// any platform.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A failed read gives a marker text instead of an empty optional, so a comparison fails with a
// readable message rather than dereferencing nothing.
std::string ReadText(const fs::path& path) {
  std::string error;
  auto t = platform::ReadTextFile(path, &error);
  return t ? *t : std::string("<missing>");
}

// The flag has three states: absent, true and false. "{}" is valid and leaves it absent, which
// differs from false because an absent choice lets the system's setting decide. Refused rows need
// no expected value, since it is compared only when reading succeeds. The last row is one byte
// over the size limit.
TEST(SettingsFile, ReadsWhatItWritesAndRefusesEverythingElse) {
  struct Case {
    std::string text;
    bool ok;
    std::optional<bool> reducedMotion;
  } cases[] = {
      {"{}", true, std::nullopt},
      {"{\"reducedMotion\": true}", true, true},
      {" {\"reducedMotion\":false}\n", true, false},
      {"", false, {}},
      {"{\"reducedMotion\": true", false, {}},             // cut short
      {"[true]", false, {}},                               // not an object
      {"{\"reducedMotion\": 1}", false, {}},               // not a flag
      {"{\"reducedMotion\": \"yes\"}", false, {}},         // not a flag
      {"{\"reducedMotion\": null}", false, {}},            // not a flag
      {"{\"reduceMotion\": true}", false, {}},             // misspelt key
      {"{\"reducedMotion\": true, \"x\": 1}", false, {}},  // unknown key
      {"\x89PNG\r\n", false, {}},
      {std::string(kMaxSettingsFileSize + 1, ' '), false, {}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto s = ReadSettingsText(c.text, &error);
    // The text is shortened because the oversized row would otherwise fill the log.
    EXPECT_EQ(s.has_value(), c.ok) << c.text.substr(0, 40);
    if (s) {
      EXPECT_EQ(s->reducedMotion, c.reducedMotion) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text.substr(0, 40);
    }
  }
  // The unset state must survive as well: a writer that stored it as false would turn "no choice"
  // into a choice.
  for (std::optional<bool> v : {std::optional<bool>{}, std::optional<bool>{true}, std::optional<bool>{false}}) {
    std::string error;
    auto back = ReadSettingsText(WriteSettingsText(Settings{v}), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->reducedMotion, v);
  }
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  fs::path Path() const { return engine.dataDir() / "settings.json"; }
  fs::path SavePath() const { return engine.dataDir() / "kezc9de32XC2.dat"; }
  // The tests look at the store right after this call without running a frame, so loading the file
  // and setting the instance must be done by the time it returns.
  SettingsStore* Create() { return engine->scene().CreateRoot("Settings")->AddComponent<SettingsStore>(); }
  test::TestEngine engine;
};

TEST_F(SettingsStoreTest, NoFileFollowsTheSystemAndWritesNothing) {
  engine->motion().systemReduced = true;
  SettingsStore* store = Create();
  EXPECT_EQ(SettingsStore::instance, store);
  EXPECT_TRUE(store->ReducedMotion());
  // Switched while the store exists: without a choice of its own, the store must follow the
  // current system setting and not a copy taken at creation.
  engine->motion().systemReduced = false;
  EXPECT_FALSE(store->ReducedMotion());
  EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(SettingsStoreTest, TheChoiceIsSavedBesideTheSaveFileWhichStaysByteExact) {
  // Added first so that a save file exists on disk; its bytes are taken before the settings store
  // is created and compared again after the choice is saved.
  engine->scene().CreateRoot("PlayData")->AddComponent<PlayDataSP>();
  std::string error;
  const auto saveBefore = platform::ReadFile(SavePath(), &error);
  ASSERT_TRUE(saveBefore) << error;
  SettingsStore* store = Create();
  // With the system's setting off, a reduced result below can only come from the choice.
  engine->motion().systemReduced = false;
  EXPECT_TRUE(store->SetReducedMotion(true));
  EXPECT_TRUE(engine->motion().Reduced());
  EXPECT_EQ(ReadText(Path()), "{\"reducedMotion\":true}\n");
  // A failed read gives an empty optional, which does not equal the bytes held in saveBefore, so a
  // vanished save file fails here too.
  EXPECT_EQ(platform::ReadFile(SavePath(), &error), saveBefore);
  EXPECT_EQ(*saveBefore, WritePlayerData(PlayerData::FirstStart()));

  // The next start reads it back, and it wins over the system's setting.
  engine->scene().Destroy(&store->node());
  // The check for a withdrawn choice comes after one frame, which leaves room for a destruction
  // that is carried out during the frame.
  engine.Frames(1);
  EXPECT_FALSE(engine->motion().chosenReduced.has_value()) << "a destroyed store leaves no choice behind";
  engine->motion().systemReduced = false;
  SettingsStore* again = Create();
  EXPECT_EQ(again->settings().reducedMotion, std::optional<bool>(true));
  EXPECT_TRUE(engine->motion().Reduced());
  EXPECT_TRUE(again->SetReducedMotion(false));
  engine->motion().systemReduced = true;
  // A chosen false must beat a system true. Combining the two with a plain "or" would pass the
  // earlier checks and fail here.
  EXPECT_FALSE(engine->motion().Reduced()) << "the player's choice wins over the system's";
}

TEST_F(SettingsStoreTest, ADamagedFileIsKeptAsideAndTheDefaultsAreUsed) {
  // In order: cut short, a number in place of a flag, an unknown key, an array in place of an
  // object, and a long run of opening braces.
  const std::string damaged[] = {"{\"reducedMotion\": tru", "{\"reducedMotion\": 2}", "{\"volume\": 3}", "[]",
                                 std::string(5000, '{')};
  for (const std::string& text : damaged) {
    // Clears the copy kept from the previous round, so the comparison below cannot match an old
    // one. Removing a file that does not exist is not an error, as in the first round.
    fs::remove(Path().string() + ".damaged");
    WriteText(Path(), text);
    // Set to true so that the defaults show: a store that fell back to a fixed false would fail
    // the check below.
    engine->motion().systemReduced = true;
    SettingsStore* store = Create();
    EXPECT_EQ(store->settings(), Settings{}) << text.substr(0, 30);
    EXPECT_TRUE(store->ReducedMotion()) << "the system's setting holds";
    EXPECT_FALSE(fs::exists(Path())) << text.substr(0, 30);
    EXPECT_EQ(ReadText(Path().string() + ".damaged"), text) << "kept as it was";
    // A choice made now writes a good file again.
    EXPECT_TRUE(store->SetReducedMotion(false));
    EXPECT_EQ(ReadText(Path()), "{\"reducedMotion\":false}\n");
    // The old store must be gone before the next round creates another, because the choice of
    // false just made would otherwise still override the system's setting.
    engine->scene().Destroy(&store->node());
    engine.Frames(1);
    fs::remove(Path());
  }
}

}  // namespace
}  // namespace sb::game
