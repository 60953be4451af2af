#pragma once
// The presentation's authored values, read from content/scene.json: the
// looks of everything the world shows ("looks"), the camera's follow
// ("camera"), the iris ("iris") and the screens ("screens"). Every key is
// optional (the defaults below are the game's look); an unknown key or a
// value of the wrong kind is refused with "<file>: <key path>: <what is
// wrong>", so that a typo never falls back to a default unnoticed.
//
//   "looks": {
//     "blobs": { "Blue": {"color": [r, g, b, a], "volume": true, "nbLoops": 3},
//                "Pink": {...}, "Grey": {...}, "Orange": {...},
//                "FrozenBlue": {..., "frost": true},
//                "outline": 0.035, "eyeSize": 0.17, "flatEyeScale": 1.52,
//                "eyeHappyColor": [r, g, b, a], "sortingOrder": 4 },
//     "rigids": { "Box": {"color": ...}, "Circle": {"color": ...}, "frame": 0.13, "sortingOrder": 3 },
//     "obstacles": { "Box": {"color": ...}, "Circle": {"color": ...}, "sortingOrder": 2 },
//     "zones": { "stripeWidth": 0.05, "stripeColor": [...], "patternAlpha": 0.45,
//                "colors": {"Grey": [...], "Orange": [...], "Violet": [...], "Green": [...],
//                           "Red": [...], "FrozenBlue": [...]} },
//     "counter": { "plaqueSize": [4.2, 2.4], "plaqueColor": [...], "caption": "paired",
//                  "contentOffset": [0, -2.4] }
//   },
//   "camera": { "yOffset": 1, "maxSpeed": 20, "delay": 0.3 },
//   "iris": { "dureeAnim_Part1": 0.75, "dureeAnim_Part2": 0.25, "quadScale": [16, 128],
//             "target": [256, 2048], "range": 8, "color": [...], "rimColor": [...], "sortingOrder": 100 },
//   "screens": { "textColor": [...], "panelColor": [...], "buttonColor": [...],
//                "iconColor": [...], "badgeColor": [...], "tickColor": [...],
//                "levelCaption": "LEVEL", "invitation": "Tap to play", "levelPrefix": "Level ",
//                "endTitle": "Level complete!", "continueText": "Continue" }
// Colours are RGBA in 0..1; lengths are world units; sorting orders are the
// renderer's draw order (higher later). The widths, colours and draw order
// of the zone outlines, the hint strokes and the Descent counter's texts are
// the game's and the hints' keys ("game", "hints"); these keys add their
// shaders' looks: the zones' stripes, the counter's plaque and caption.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shared/math.h"

namespace sb::presentation {

struct BlobLook {
  vec4 color{1.0f};
  bool volume = true;
  int nbLoops = 3;
  /// The ice look of the frozen blob.
  bool frost = false;
};

struct ScreensLook {
  vec4 textColor{1.0f, 1.0f, 1.0f, 1.0f};
  vec4 panelColor{0.07f, 0.09f, 0.22f, 0.55f};
  vec4 buttonColor{1.0f, 1.0f, 1.0f, 0.96f};
  vec4 iconColor{0.16f, 0.22f, 0.45f, 1.0f};
  vec4 badgeColor{1.0f, 0.55f, 0.12f, 1.0f};
  vec4 tickColor{0.22f, 0.72f, 0.36f, 1.0f};
  std::string levelCaption = "LEVEL";
  std::string invitation = "Tap to play";
  std::string levelPrefix = "Level ";
  std::string endTitle = "Level complete!";
  std::string continueText = "Continue";
  std::string levelsTitle = "Levels";
};

struct PresentationConfig {
  // looks.blobs, by blob template slot (Blue, Pink, Grey, Orange, FrozenBlue).
  std::array<BlobLook, 5> blobs{{{vec4(0.16f, 0.52f, 1.0f, 1.0f), true, 3, false},
                                 {vec4(1.0f, 0.40f, 0.70f, 1.0f), true, 3, false},
                                 {vec4(0.60f, 0.62f, 0.66f, 1.0f), false, 3, false},
                                 {vec4(1.0f, 0.56f, 0.10f, 1.0f), true, 3, false},
                                 {vec4(0.62f, 0.86f, 1.0f, 1.0f), true, 3, true}}};
  float blobOutline = 0.035f;  // world units
  /// Eye sprite size before the eye scale, world units.
  float eyeSize = 0.17f;
  /// Eye scale of flat blobs (volume blobs scale their eyes by their radius).
  float flatEyeScale = 1.52f;
  vec4 eyeHappyColor{0.16f, 0.08f, 0.22f, 1.0f};
  int blobSortingOrder = 4;

  /// looks.rigids: 0 box, 1 circle.
  std::array<vec4, 2> rigidColors{{vec4(0.80f, 0.55f, 0.30f, 1.0f), vec4(0.72f, 0.44f, 0.24f, 1.0f)}};
  float crateFrame = 0.13f;  // world units
  int rigidSortingOrder = 3;

  /// looks.obstacles: 0 box, 1 circle.
  std::array<vec4, 2> obstacleColors{{vec4(0.42f, 0.47f, 0.56f, 1.0f), vec4(0.42f, 0.47f, 0.56f, 1.0f)}};
  int obstacleSortingOrder = 2;

  // looks.zones: the stripes over every outline (0 width: none), and the
  // outline colours of zones neither blue nor pink (those two are the game's
  // keys), by ElementColor value; Blue and Pink entries are not used.
  float stripeWidth = 0.05f;
  vec4 stripeColor{1.0f, 1.0f, 1.0f, 0.8f};
  /// Opacity of the pattern inside a zone (its colour's shape cue).
  float zonePatternAlpha = 0.45f;
  std::array<vec4, 8> zoneColors{{vec4(0.0f), vec4(0.0f), vec4(0.55f, 0.57f, 0.62f, 1.0f),
                                  vec4(1.0f, 0.56f, 0.10f, 1.0f), vec4(0.45f, 0.15f, 0.70f, 1.0f),
                                  vec4(0.40f, 1.0f, 0.40f, 1.0f), vec4(0.85f, 0.15f, 0.20f, 1.0f),
                                  vec4(0.62f, 0.86f, 1.0f, 1.0f)}};

  // looks.counter: the plaque behind the Descent counter's texts.
  vec2 counterPlaqueSize{4.2f, 2.4f};
  vec4 counterPlaqueColor{0.07f, 0.09f, 0.22f, 0.55f};
  std::string counterCaption = "paired";
  /// Where the counter's content sits from the counter's own place (level
  /// units): below it, clear of the in-game top block when the camera rests
  /// at the bottom of the shaft.
  vec2 counterContentOffset{0.0f, -2.4f};

  // camera
  float yOffset = 3.0f;
  float maxSpeed = 20.0f;
  float delay = 0.3f;

  // iris
  float dureeAnim_Part1 = 0.75f;
  float dureeAnim_Part2 = 0.25f;
  vec2 irisQuadScale{16.0f, 128.0f};
  int irisTargetWidth = 256;
  int irisTargetHeight = 2048;
  /// Encoding range of the iris field, world units; must stay below 10 so
  /// that part 1 starts fully open.
  float irisRange = 8.0f;
  vec4 irisColor{0.09f, 0.07f, 0.20f, 1.0f};
  vec4 irisRimColor{1.0f, 0.86f, 0.45f, 1.0f};
  int irisSortingOrder = 100;

  ScreensLook screens;
};

/// Reads the presentation's keys of a parsed scene file (absent keys keep
/// their defaults). On bad input returns nullopt with the message in *error.
std::optional<PresentationConfig> ParsePresentationConfig(const nlohmann::json& scene, std::string_view file,
                                                          std::string* error);

}  // namespace sb::presentation
