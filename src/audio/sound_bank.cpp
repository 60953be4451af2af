/*
 * Turns the sounds file into a SoundBank. LoadSoundBank reads and parses the text, then
 * ParseSoundBank walks one section per cue and the world section. The helpers write through
 * pointers into a bank that already holds its defaults, so an absent optional key changes nothing.
 * Failures are gathered in one JsonFields object, and its ok() decides at the end whether the
 * caller gets the whole bank or nullopt, never a partly read one.
 */
#include "audio/sound_bank.h"

#include "platform/io/asset_store.h"
#include "platform/io/json_fields.h"

namespace sb::audio {
namespace {

using platform::JsonSection;
using platform::NumberRange;

constexpr const char* kSoundsFile = "sounds.json";

// For optional keys only: without the Has test the default in *out would be overwritten. The world
// section calls Number directly instead.
void Num(JsonSection& s, const char* key, NumberRange range, float* out) {
  if (s.Has(key)) *out = s.Number(key, range);
}

/// A name among `names`, by index; the message lists them.
template <class E, size_t N>
void Choice(JsonSection& s, const char* key, const std::array<const char*, N>& names, E* out) {
  if (!s.Has(key)) return;
  const std::string text = s.Text(key);
  // Once a failure is recorded the text is not matched, so a value that could not be read is not
  // reported again as an unexpected name. The bank is refused in any case.
  if (!s.fields().ok()) return;
  std::string list;
  for (size_t i = 0; i < N; ++i) {
    if (text == names[i]) {
      *out = static_cast<E>(i);
      return;
    }
    list += (i == 0 ? "\"" : ", \"") + std::string(names[i]) + "\"";
  }
  s.fields().Fail(s.Path(key), "expected one of " + list + ", found \"" + text + "\"");
}

void ReadPatch(JsonSection& s, SoundPatch* p) {
  const NumberRange gain = NumberRange::Closed(0.0, 4.0);
  const NumberRange hertz = NumberRange::Closed(20.0, 20000.0);
  const NumberRange seconds = NumberRange::Closed(0.0, 10.0);
  Num(s, "gain", gain, &p->gain);
  Num(s, "noise", gain, &p->noise);
  // Choice casts the index of the matching name to the enum, so these names must stay in
  // FilterMode's order: "bandPass" is index 1, BandPass.
  Choice(s, "filter", std::array<const char*, 3>{"lowPass", "bandPass", "highPass"}, &p->filter);
  Num(s, "filterHz", hertz, &p->filterHz);
  Num(s, "filterEndHz", hertz, &p->filterEndHz);
  Num(s, "resonance", NumberRange::Closed(0.5, 10.0), &p->resonance);
  Num(s, "tone", gain, &p->tone);
  Choice(s, "wave", std::array<const char*, 2>{"sine", "triangle"}, &p->wave);
  Num(s, "toneHz", hertz, &p->toneHz);
  Num(s, "toneEndHz", hertz, &p->toneEndHz);
  Num(s, "partial", gain, &p->partial);
  Num(s, "partialRatio", NumberRange::Closed(0.25, 16.0), &p->partialRatio);
  Num(s, "glide", seconds, &p->glide);
  Num(s, "attack", NumberRange::Closed(0.0, 2.0), &p->attack);
  Num(s, "decay", NumberRange::Closed(0.001, 10.0), &p->decay);
  if (s.Has("continuous")) p->continuous = s.Bool("continuous");
  Num(s, "follow", NumberRange::Closed(0.0, 1.0), &p->follow);
  Num(s, "release", NumberRange::Closed(0.0, 1.0), &p->release);
}

void ReadNotes(JsonSection& s, SoundDef* d) {
  if (!s.Has("notes")) return;
  const nlohmann::json* notes = s.Get("notes");
  const std::string path = s.Path("notes");
  // The size is checked before anything is stored, because notes is a fixed array of kMaxNotes. An
  // absent list has already returned, keeping the default single note.
  if (notes == nullptr || !notes->is_array() || notes->empty() || notes->size() > SoundDef::kMaxNotes) {
    s.fields().Fail(path, "expected a list of 1 to " + std::to_string(SoundDef::kMaxNotes) +
                              " [delay, semitones] pairs, found " +
                              (notes != nullptr ? platform::DescribeJson(*notes) : std::string("nothing")));
    return;
  }
  d->nbNotes = static_cast<int>(notes->size());
  for (size_t i = 0; i < notes->size(); ++i) {
    // The range applies to both numbers, so the delay needs the narrower test below: [-1, 0]
    // passes here and is refused there. A pair [0.1, 12] plays 0.1 s after the cue, an octave up.
    const vec2 n = s.fields().Vector(&(*notes)[i], path + "[" + std::to_string(i) + "]", NumberRange::Closed(-48, 48));
    if (n.x < 0.0f || n.x > 5.0f) {
      s.fields().Fail(path + "[" + std::to_string(i) + "]", "expected a delay in [0, 5] seconds");
      return;
    }
    d->notes[i] = {n.x, n.y};
  }
}

}  // namespace

std::optional<SoundBank> ParseSoundBank(const nlohmann::json& document, const std::string& fileName,
                                        std::string* error) {
  platform::JsonFields fields(fileName, error);
  JsonSection root = fields.Root(document);
  SoundBank bank;
  for (int c = 0; c < kSoundCueCount; ++c) {
    JsonSection s = root.Section(kSoundCueNames[static_cast<size_t>(c)]);
    SoundDef& d = bank.sounds[static_cast<size_t>(c)];
    ReadPatch(s, &d.patch);
    ReadNotes(s, &d);
    Num(s, "pitchSpread", NumberRange::Closed(0.0, 12.0), &d.pitchSpread);
    Num(s, "gainSpread", NumberRange::Closed(0.0, 1.0), &d.gainSpread);
    Num(s, "strengthToGain", NumberRange::Closed(0.0, 1.0), &d.strengthToGain);
    Num(s, "strengthToPitch", NumberRange::Closed(-24.0, 24.0), &d.strengthToPitch);
    if (s.Has("vibrateMs")) d.vibrateMs = s.Integer("vibrateMs", 0, 1000);
    // RejectUnknown is given no list of keys, so it is called after all of the section's reads.
    s.RejectUnknown();
  }
  JsonSection w = root.Section("world");
  WorldSoundTuning& t = bank.world;
  t.digFullSpeed = w.Number("digFullSpeed", NumberRange::Positive());
  t.squishMinSpeed = w.Number("squishMinSpeed", NumberRange::AtLeast(0.0));
  t.squishFullSpeed = w.Number("squishFullSpeed", NumberRange::Positive());
  t.squishInterval = w.Number("squishInterval", NumberRange::AtLeast(0.0));
  w.RejectUnknown();
  // The two speeds are compared only if everything before was read well, so that a failed read
  // does not cause a second, misleading message. Equal speeds are refused too.
  if (fields.ok() && !(t.squishFullSpeed > t.squishMinSpeed)) {
    fields.Fail("world.squishFullSpeed", "expected a number greater than world.squishMinSpeed");
  }
  root.RejectUnknown();
  if (!fields.ok()) return std::nullopt;
  return bank;
}

std::optional<SoundBank> LoadSoundBank(const platform::AssetStore& assets, std::string* error) {
  const std::string fileName = assets.Resolve(kSoundsFile).string();
  std::string readError;
  auto text = assets.LoadText(kSoundsFile, &readError);
  if (!text) {
    if (error) *error = readError;
    return std::nullopt;
  }
  // The last argument turns exceptions off: malformed text gives a discarded value, tested next,
  // instead of a throw.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = fileName + ": not valid JSON";
    return std::nullopt;
  }
  return ParseSoundBank(doc, fileName, error);
}

}  // namespace sb::audio
