/*
 * Turns two sections of the parsed scene JSON into typed structs. Both parsers work the same way:
 * open the section, read each key with its range, refuse leftover keys, and only then ask whether
 * anything failed. No single read is checked, so the test at the end decides between the filled
 * struct and nullopt.
 */
#include "app/scene_config.h"

#include <cstdint>

#include "platform/io/json_fields.h"

namespace sb::app {
namespace {

using nlohmann::json;
using platform::JsonFields;
using platform::JsonSection;
using platform::NumberRange;

// Sorting orders are authored whole numbers of this size at most.
constexpr int32_t kSortingOrderLimit = 1000000;

// Shared by the three looks, so the key has one range everywhere: whole numbers up to a million
// either side of zero.
int32_t SortingOrder(JsonSection& s) { return s.Integer("sortingOrder", -kSortingOrderLimit, kSortingOrderLimit); }

}  // namespace

std::optional<GameConfig> ParseGameConfig(const json& scene, const std::string& file, std::string* error) {
  JsonFields fields(file, error);
  GameConfig c;
  JsonSection game = fields.Root(scene).Section("game");

  JsonSection counter = game.Section("blobCounter");
  c.blobCounter.counterOffset = counter.Number("counterOffset", NumberRange::Any());
  c.blobCounter.fontSize = counter.Number("fontSize", NumberRange::Positive());
  // Zero is accepted here, unlike for the font size.
  c.blobCounter.spacing = counter.Number("spacing", NumberRange::AtLeast(0.0));
  c.blobCounter.color = counter.Color("color");
  c.blobCounter.sortingOrder = SortingOrder(counter);
  // Has to follow the section's last read, since a key counts as known by being read.
  counter.RejectUnknown();

  JsonSection outline = game.Section("zoneOutline");
  c.zoneOutline.width = outline.Number("width", NumberRange::Positive());
  c.zoneOutline.blueZoneColor = outline.Color("blueZoneColor");
  c.zoneOutline.otherZoneColor = outline.Color("otherZoneColor");
  c.zoneOutline.sortingOrder = SortingOrder(outline);
  outline.RejectUnknown();

  game.RejectUnknown();
  // A partly filled config is dropped here and never reaches the caller.
  if (!fields.ok()) return std::nullopt;
  return c;
}

std::optional<HintsConfig> ParseHintsConfig(const json& scene, const std::string& file, std::string* error) {
  JsonFields fields(file, error);
  HintsConfig c;
  JsonSection hints = fields.Root(scene).Section("hints");

  JsonSection stroke = hints.Section("stroke");
  // An alias into c, so the reads below fill the returned config.
  StrokeLook& s = c.stroke;
  s.guideWidth = stroke.Number("guideWidth", NumberRange::Positive());
  s.guideColor = stroke.Color("guideColor");
  s.lineWidth = stroke.Number("lineWidth", NumberRange::Positive());
  s.lineColor = stroke.Color("lineColor");
  s.dotSize = stroke.Number("dotSize", NumberRange::Positive());
  s.dotColor = stroke.Color("dotColor");
  s.arrowSize = stroke.Number("arrowSize", NumberRange::Positive());
  s.arrowColor = stroke.Color("arrowColor");
  s.sortingOrder = SortingOrder(stroke);
  stroke.RejectUnknown();

  hints.RejectUnknown();
  if (!fields.ok()) return std::nullopt;
  return c;
}

}  // namespace sb::app
