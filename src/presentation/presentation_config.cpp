/*
 * Turns the scene's JSON into a PresentationConfig by laying the values found there over the
 * defaults. Control goes down section by section through looks, camera, iris and screens, and the
 * small Read overloads each fill one field when its key is present. All sections come from one
 * JsonFields object, which gathers the outcome, so a single check at the end decides between the
 * whole configuration and nothing. In each section RejectUnknown has to come after the last read,
 * since it is given no list of keys.
 */
#include "presentation/presentation_config.h"

#include "platform/io/json_fields.h"

namespace sb::presentation {
namespace {

using nlohmann::json;
using platform::JsonSection;
using platform::NumberRange;

constexpr int kMaxSortingOrder = 1000;
// The position in this list is the index into PresentationConfig::blobs, so reordering the names
// would give the looks to other blobs.
constexpr const char* kBlobSlots[5] = {"Blue", "Pink", "Grey", "Orange", "FrozenBlue"};

// Every key is optional: each field reads only when present, and keeps its
// default otherwise.
void Read(JsonSection& s, const char* key, NumberRange range, float* out) {
  // The type of the out pointer picks the overload, and with it the kind of JSON value that is
  // accepted.
  if (s.Has(key)) *out = s.Number(key, range);
}
void Read(JsonSection& s, const char* key, int lo, int hi, int* out) {
  if (s.Has(key)) *out = s.Integer(key, lo, hi);
}
void Read(JsonSection& s, const char* key, bool* out) {
  if (s.Has(key)) *out = s.Bool(key);
}
void Read(JsonSection& s, const char* key, vec4* color) {
  if (s.Has(key)) *color = s.Color(key);
}
void Read(JsonSection& s, const char* key, std::string* text) {
  if (s.Has(key)) *text = s.Text(key);
}
void Read(JsonSection& s, const char* key, NumberRange each, vec2* out) {
  if (s.Has(key)) *out = s.Vector(key, each);
}
void ReadSortingOrder(JsonSection& s, int* out) { Read(s, "sortingOrder", -kMaxSortingOrder, kMaxSortingOrder, out); }

// Taken by value because the caller passes a temporary section. This function therefore also
// finishes the section with RejectUnknown, which ReadShapeColors leaves to its caller.
void ReadBlobs(JsonSection s, PresentationConfig& c) {
  for (size_t k = 0; k < 5; ++k) {
    JsonSection b = s.OptionalSection(kBlobSlots[k]);
    BlobLook& look = c.blobs[k];
    Read(b, "color", &look.color);
    Read(b, "volume", &look.volume);
    Read(b, "nbLoops", 1, 16, &look.nbLoops);
    Read(b, "frost", &look.frost);
    b.RejectUnknown();
  }
  // These fields sit beside the five slot sections in the same JSON object, so the slots and these
  // keys must all be read before the section is closed.
  Read(s, "outline", NumberRange::Closed(0.0f, 1.0f), &c.blobOutline);
  Read(s, "eyeSize", NumberRange::Closed(0.01f, 5.0f), &c.eyeSize);
  Read(s, "flatEyeScale", NumberRange::Closed(0.01f, 10.0f), &c.flatEyeScale);
  Read(s, "eyeHappyColor", &c.eyeHappyColor);
  ReadSortingOrder(s, &c.blobSortingOrder);
  s.RejectUnknown();
}

/// The "Box" and "Circle" colours of a section (slot 0 and 1).
void ReadShapeColors(JsonSection& s, std::array<vec4, 2>& colors) {
  const char* const shapes[2] = {"Box", "Circle"};
  for (size_t k = 0; k < 2; ++k) {
    JsonSection b = s.OptionalSection(shapes[k]);
    Read(b, "color", &colors[k]);
    b.RejectUnknown();
  }
}

}  // namespace

std::optional<PresentationConfig> ParsePresentationConfig(const json& scene, std::string_view file,
                                                          std::string* error) {
  PresentationConfig c;
  platform::JsonFields fields{std::string(file), error};
  // The other keys of the file belong to the other readers.
  JsonSection root = fields.Root(scene);

  JsonSection looks = root.OptionalSection("looks");
  ReadBlobs(looks.OptionalSection("blobs"), c);

  JsonSection rigids = looks.OptionalSection("rigids");
  // Works on the caller's section by reference, because "frame" and "sortingOrder" are still to be
  // read from it.
  ReadShapeColors(rigids, c.rigidColors);
  Read(rigids, "frame", NumberRange::Closed(0.0f, 2.0f), &c.crateFrame);
  ReadSortingOrder(rigids, &c.rigidSortingOrder);
  rigids.RejectUnknown();

  JsonSection obstacles = looks.OptionalSection("obstacles");
  ReadShapeColors(obstacles, c.obstacleColors);
  ReadSortingOrder(obstacles, &c.obstacleSortingOrder);
  obstacles.RejectUnknown();

  JsonSection zones = looks.OptionalSection("zones");
  Read(zones, "stripeWidth", NumberRange::Closed(0.0f, 2.0f), &c.stripeWidth);
  Read(zones, "stripeColor", &c.stripeColor);
  Read(zones, "patternAlpha", NumberRange::Closed(0.0f, 1.0f), &c.zonePatternAlpha);
  // Blue and Pink outlines take the game's colours ("game.zoneOutline").
  static const char* const kOtherZones[6] = {"Grey", "Orange", "Violet", "Green", "Red", "FrozenBlue"};
  JsonSection zoneColors = zones.OptionalSection("colors");
  // The names start at slot 2: "Grey" goes to zoneColors[2] and "FrozenBlue" to zoneColors[7].
  // Slots 0 and 1 keep their defaults here, and "Blue" or "Pink" under this section is not among
  // the keys read.
  for (size_t k = 0; k < 6; ++k) Read(zoneColors, kOtherZones[k], &c.zoneColors[k + 2]);
  zoneColors.RejectUnknown();
  zones.RejectUnknown();

  JsonSection counter = looks.OptionalSection("counter");
  Read(counter, "plaqueSize", {0.0, 50.0f, true, false}, &c.counterPlaqueSize);
  Read(counter, "plaqueColor", &c.counterPlaqueColor);
  Read(counter, "caption", &c.counterCaption);
  Read(counter, "contentOffset", NumberRange::Closed(-100.0f, 100.0f), &c.counterContentOffset);
  counter.RejectUnknown();
  looks.RejectUnknown();

  JsonSection camera = root.OptionalSection("camera");
  Read(camera, "yOffset", NumberRange::Closed(0.0f, 100.0f), &c.yOffset);
  Read(camera, "maxSpeed", NumberRange::Closed(0.0f, 1000.0f), &c.maxSpeed);
  Read(camera, "delay", NumberRange::Closed(0.0f, 10.0f), &c.delay);
  camera.RejectUnknown();

  JsonSection iris = root.OptionalSection("iris");
  // Zero is accepted as a duration: Diaphragm::ClosingCRT then takes its end distance at the
  // routine's first step.
  Read(iris, "dureeAnim_Part1", NumberRange::Closed(0.0f, 10.0f), &c.dureeAnim_Part1);
  Read(iris, "dureeAnim_Part2", NumberRange::Closed(0.0f, 10.0f), &c.dureeAnim_Part2);
  Read(iris, "quadScale", {0.0, 1000.0f, true, false}, &c.irisQuadScale);
  // The pair fills two separate fields and has no Read overload, so the test for the key is
  // written out here. Each side must lie between 8 and 8192.
  if (iris.Has("target")) {
    const std::array<int32_t, 2> target = iris.IntegerPair("target", 8, 8192);
    c.irisTargetWidth = target[0];
    c.irisTargetHeight = target[1];
  }
  // The bounds fit the distances in Diaphragm: 2.5 is the radius of the Descent holes, and 9.99
  // stays just below the 10 at which part 1 starts.
  Read(iris, "range", NumberRange::Closed(2.5f, 9.99f), &c.irisRange);
  Read(iris, "color", &c.irisColor);
  Read(iris, "rimColor", &c.irisRimColor);
  ReadSortingOrder(iris, &c.irisSortingOrder);
  iris.RejectUnknown();

  JsonSection screens = root.OptionalSection("screens");
  ScreensLook& s = c.screens;
  Read(screens, "textColor", &s.textColor);
  Read(screens, "panelColor", &s.panelColor);
  Read(screens, "buttonColor", &s.buttonColor);
  Read(screens, "iconColor", &s.iconColor);
  Read(screens, "badgeColor", &s.badgeColor);
  Read(screens, "tickColor", &s.tickColor);
  Read(screens, "levelCaption", &s.levelCaption);
  Read(screens, "invitation", &s.invitation);
  Read(screens, "levelPrefix", &s.levelPrefix);
  Read(screens, "endTitle", &s.endTitle);
  Read(screens, "continueText", &s.continueText);
  Read(screens, "levelsTitle", &s.levelsTitle);
  screens.RejectUnknown();

  // No read above is checked by itself, so c may be partly filled after a failure; it is dropped
  // here instead of being returned.
  if (!fields.ok()) return std::nullopt;
  return c;
}

}  // namespace sb::presentation
