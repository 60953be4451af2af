// The sound bank: content/sounds.json reads, and a wrong file is refused with
// the key path of the problem.

#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "audio/sound_bank.h"
#include "platform/io/asset_store.h"

namespace sb::audio {
namespace {

using nlohmann::json;

// The shipped sounds.json is checked twice: once through LoadSoundBank, where it must be accepted,
// and once as a plain JSON document that gets one wrong value per case before ParseSoundBank must
// refuse it. Since the rest of the document stays as shipped, a refusal points to the altered key.
// If the file can't be loaded, Shipped records a failure and returns an empty object, so its
// caller still runs on.
json Shipped() {
  platform::AssetStore assets(SB_CONTENT_DIR);
  std::string error;
  auto text = assets.LoadText("sounds.json", &error);
  EXPECT_TRUE(text) << error;
  return text ? json::parse(*text) : json::object();
}

TEST(SoundBank, TheShippedFileReadsWithASoundForEveryCue) {
  platform::AssetStore assets(SB_CONTENT_DIR);
  std::string error;
  auto bank = LoadSoundBank(assets, &error);
  ASSERT_TRUE(bank) << error;
  // A cue's number indexes both the bank's sounds and kSoundCueNames, so a failure is labelled
  // with the cue's name.
  for (int c = 0; c < kSoundCueCount; ++c) {
    const SoundDef& d = bank->sounds[static_cast<size_t>(c)];
    EXPECT_GT(d.patch.gain, 0.0f) << kSoundCueNames[static_cast<size_t>(c)];
    // One source is enough: noise 0 with tone 0.5 passes, while a patch with both at 0 would make
    // no sound.
    EXPECT_GT(d.patch.noise + d.patch.tone, 0.0f) << kSoundCueNames[static_cast<size_t>(c)];
  }
  EXPECT_TRUE((*bank)[SoundCue::Dig].patch.continuous);
  EXPECT_GT((*bank)[SoundCue::Pop].vibrateMs, 0);
  EXPECT_GT((*bank)[SoundCue::Win].vibrateMs, 0);
  EXPECT_GT((*bank)[SoundCue::Button].vibrateMs, 0);
  EXPECT_EQ((*bank)[SoundCue::Win].nbNotes, 5);
}

TEST(SoundBank, AWrongFileIsRefusedWithTheKeyPath) {
  struct Case {
    const char* name;
    json::json_pointer key;
    json value;  // null removes the key
    const char* where;
  } cases[] = {
      {"missing cue", json::json_pointer("/pop"), nullptr, "pop: missing"},
      {"gain too big", json::json_pointer("/squish/gain"), 9.0, "squish.gain: expected a number in [0, 4]"},
      {"unknown key", json::json_pointer("/win/volume"), 1.0, "win.volume: unknown key"},
      {"filter name", json::json_pointer("/dig/filter"), "notch", "dig.filter: expected one of"},
      {"note not a pair", json::json_pointer("/win/notes/1"), json::array({0.1}), "win.notes[1]"},
      {"too many notes", json::json_pointer("/chime/notes"),
       json::array({json::array({0, 0}), json::array({0, 1}), json::array({0, 2}), json::array({0, 3}),
                    json::array({0, 4}), json::array({0, 5}), json::array({0, 6}), json::array({0, 7}),
                    json::array({0, 8})}),
       "chime.notes: expected a list of 1 to 8"},
      {"negative delay", json::json_pointer("/win/notes/0"), json::array({-1, 0}), "win.notes[0]"},
      {"world speed", json::json_pointer("/world/digFullSpeed"), 0, "world.digFullSpeed"},
      {"squish speeds", json::json_pointer("/world/squishFullSpeed"), 1.0, "world.squishFullSpeed"},
      {"vibration", json::json_pointer("/button/vibrateMs"), 2.5, "button.vibrateMs"},
      {"unknown section", json::json_pointer("/bang"), json::object(), "bang: unknown key"},
  };
  for (const Case& c : cases) {
    // A fresh document per case keeps one case's damage out of the next.
    json doc = Shipped();
    if (c.value.is_null()) {
      // For "/pop" the parent pointer is the document root and back() is "pop", so the whole cue
      // goes.
      doc[c.key.parent_pointer()].erase(c.key.back());
    } else {
      // Assigning through a pointer also creates a missing object key, which is how "/win/volume"
      // and "/bang" become unknown keys; "/win/notes/1" replaces the second note.
      doc[c.key] = c.value;
    }
    std::string error;
    EXPECT_FALSE(ParseSoundBank(doc, "sounds.json", &error)) << c.name;
    // Only the file name, key path and start of the reason are matched, so the rest of the message
    // may be reworded.
    EXPECT_NE(error.find(std::string("sounds.json: ") + c.where), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace sb::audio
