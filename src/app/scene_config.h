#pragma once
// The game's and the hints' part of content/scene.json: the looks and
// tuning values of the templates that the play scene builds for the goals
// and the hint playback. Every key is required and no other key is accepted;
// a missing or wrong value is refused with one message
// "<file>: <key path>: <what is wrong>".
//
// "game": {
//   "blobCounter": {                 the Descent counter (world texts)
//     "counterOffset": 5,            height above the level's cameraYMin, level units
//     "fontSize": 1.4,               em size of the two counts, world units (> 0)
//     "spacing": 0.8,                distance of each count from the counter's centre, world units (>= 0)
//     "color": [1, 1, 1, 1],         RGBA 0..1
//     "sortingOrder": 6              draw order among world objects
//   },
//   "zoneOutline": {                 the Fit zones' outline template
//     "width": 0.1,                  world units (> 0)
//     "blueZoneColor": [r, g, b, a], material [0]: blue zones
//     "otherZoneColor": [r, g, b, a],material [1]: zones of any other colour
//     "sortingOrder": 5
//   }
// },
// "hints": {
//   "stroke": {                      the stroke template
//     "guideWidth": 0.7,             "LR1": the wide band to trace, world units (> 0)
//     "guideColor": [r, g, b, a],
//     "lineWidth": 0.14,             "LR2": the stroke itself, world units (> 0)
//     "lineColor": [r, g, b, a],
//     "dotSize": 0.8,                "Dot" at the start point, world units (> 0)
//     "dotColor": [r, g, b, a],
//     "arrowSize": 0.7,              "Arrow" at the end point, world units (> 0)
//     "arrowColor": [r, g, b, a],
//     "sortingOrder": 20
//   }
// }

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shared/math.h"

namespace sb::app {

struct BlobCounterLook {
  float counterOffset = 5.0f;
  float fontSize = 1.4f;
  float spacing = 0.8f;
  vec4 color{1.0f};
  int sortingOrder = 6;
};

struct ZoneOutlineLook {
  float width = 0.1f;
  vec4 blueZoneColor{0.25f, 0.55f, 1.0f, 1.0f};
  vec4 otherZoneColor{1.0f, 0.45f, 0.75f, 1.0f};
  int sortingOrder = 5;
};

struct GameConfig {
  BlobCounterLook blobCounter;
  ZoneOutlineLook zoneOutline;
};

struct StrokeLook {
  float guideWidth = 0.7f;
  vec4 guideColor{1.0f, 1.0f, 1.0f, 0.3f};
  float lineWidth = 0.14f;
  vec4 lineColor{1.0f};
  float dotSize = 0.8f;
  vec4 dotColor{1.0f};
  float arrowSize = 0.7f;
  vec4 arrowColor{1.0f};
  int sortingOrder = 20;
};

struct HintsConfig {
  StrokeLook stroke;
};

/// Reads the "game" object of the parsed scene file `scene`; `file` names
/// the file in messages. nullopt and *error on bad input.
std::optional<GameConfig> ParseGameConfig(const nlohmann::json& scene, const std::string& file, std::string* error);
/// Reads the "hints" object.
std::optional<HintsConfig> ParseHintsConfig(const nlohmann::json& scene, const std::string& file, std::string* error);

}  // namespace sb::app
