// Colour is never the only cue: the game's colours, as content/ holds them,
// under the colour-vision simulation of Machado, Oliveira and Fernandes
// (2009) at full severity (protanopia, deuteranopia, tritanopia) and in
// greyscale. Every two colours that meet in a level must stay at least 20
// apart (CIE76 delta E in CIELAB, D65) in each simulation, or differ in
// shape cue (the blobs' eyes, the zones' pattern); and colours that share a
// cue must be that far apart wherever they might meet.
//
// The simulation works on linear RGB: the colours are sRGB values (the
// renderer draws them without conversion), decoded, multiplied by the
// published matrix, clamped to the display, then taken to CIELAB.

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/scene_config.h"
#include "level/level_file.h"
#include "level/level_tree.h"
#include "presentation/presentation_config.h"
#include "shared/types.h"

namespace sb::presentation {
namespace {

namespace fs = std::filesystem;
using Matrix = std::array<std::array<double, 3>, 3>;
using Rgb = std::array<double, 3>;

enum class Vision { Protanopia, Deuteranopia, Tritanopia, Greyscale };
constexpr std::array<Vision, 4> kVisions{Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia,
                                         Vision::Greyscale};
const char* Name(Vision v) {
  switch (v) {
    case Vision::Protanopia:
      return "protanopia";
    case Vision::Deuteranopia:
      return "deuteranopia";
    case Vision::Tritanopia:
      return "tritanopia";
    case Vision::Greyscale:
      return "greyscale";
  }
  return "?";
}

// Machado et al. (2009), severity 1.0, linear RGB.
constexpr Matrix kProtan{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeutan{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritan{
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const Rgb& l) { return 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2]; }

Rgb Simulate(vec4 srgb, Vision v) {
  const Rgb l{Linear(srgb.r), Linear(srgb.g), Linear(srgb.b)};
  if (v == Vision::Greyscale) {
    const double y = Luminance(l);
    return {y, y, y};
  }
  const Matrix& m = v == Vision::Protanopia ? kProtan : v == Vision::Deuteranopia ? kDeutan : kTritan;
  Rgb out{};
  for (size_t i = 0; i < 3; ++i) {
    const double x = m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2];
    out[i] = std::clamp(x, 0.0, 1.0);
  }
  return out;
}

Rgb Lab(const Rgb& l) {
  const double x = 0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2];
  const double y = Luminance(l);
  const double z = 0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2];
  auto f = [](double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3.0 * d * d) + 4.0 / 29.0;
  };
  const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

/// CIE76 delta E between two colours seen with `v`.
double DeltaE(vec4 a, vec4 b, Vision v) {
  const Rgb la = Lab(Simulate(a, v)), lb = Lab(Simulate(b, v));
  return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                   (la[2] - lb[2]) * (la[2] - lb[2]));
}

constexpr double kApart = 20.0;

// ---- the colours of content/ ----

struct Palette {
  std::map<ElementColor, vec4> blob;  // colours that make blobs
  std::map<ElementColor, vec4> zone;  // every zone colour
};

nlohmann::json SceneFile() {
  std::ifstream in(fs::path(SB_CONTENT_DIR) / "scene.json");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

Palette ContentPalette() {
  const nlohmann::json scene = SceneFile();
  std::string error;
  auto looks = ParsePresentationConfig(scene, "scene.json", &error);
  auto game = app::ParseGameConfig(scene, "scene.json", &error);
  EXPECT_TRUE(looks && game) << error;
  Palette p;
  if (!looks || !game) return p;
  constexpr std::array<ElementColor, 5> kSlots{ElementColor::Blue, ElementColor::Pink, ElementColor::Grey,
                                               ElementColor::Orange, ElementColor::FrozenBlue};
  for (size_t s = 0; s < kSlots.size(); ++s) p.blob[kSlots[s]] = looks->blobs[s].color;
  for (size_t k = 2; k < 8; ++k) p.zone[static_cast<ElementColor>(k)] = looks->zoneColors[k];
  p.zone[ElementColor::Blue] = game->zoneOutline.blueZoneColor;
  p.zone[ElementColor::Pink] = game->zoneOutline.otherZoneColor;
  return p;
}

/// One coloured thing of a level: a blob or a zone of a colour.
struct Element {
  bool zone = false;
  ElementColor color = ElementColor::Blue;
  bool operator<(const Element& o) const { return std::tie(zone, color) < std::tie(o.zone, o.color); }
};

std::string Describe(const Element& e) { return std::string(ToString(e.color)) + (e.zone ? " zone" : " blob"); }

std::map<std::string, std::set<Element>> ContentLevels() {
  std::map<std::string, std::set<Element>> out;
  for (const auto& entry : fs::directory_iterator(fs::path(SB_CONTENT_DIR) / "levels")) {
    if (entry.path().extension() != ".json") continue;
    const level::LevelResult r = level::LoadLevelFile(entry.path());
    EXPECT_TRUE(r.ok()) << r.error;
    if (!r.ok() || r.level->initTemplate == nullptr) continue;
    std::set<Element>& elements = out[entry.path().stem().string()];
    const level::LevelNode& root = *r.level->initTemplate;
    level::WalkGroup(root, "Blobs", level::BuildingBlock::Category::Blob, [&](const level::LevelNode& n) {
      elements.insert({false, n.buildingBlock->color});
    });
    level::WalkGroup(root, "Zones", level::BuildingBlock::Category::Zone, [&](const level::LevelNode& n) {
      elements.insert({true, n.buildingBlock->color});
    });
  }
  return out;
}

vec4 ColourOf(const Palette& p, const Element& e) {
  const auto& map = e.zone ? p.zone : p.blob;
  auto it = map.find(e.color);
  EXPECT_NE(it, map.end()) << Describe(e) << " has no colour in scene.json";
  return it != map.end() ? it->second : vec4(0.0f);
}

/// Pairs of `elements` of different colours whose shapes match and whose
/// colours come closer than kApart in some simulation, described.
std::vector<std::string> Confusions(const Palette& p, const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (size_t i = 0; i < elements.size(); ++i) {
    for (size_t j = i + 1; j < elements.size(); ++j) {
      const Element& a = elements[i];
      const Element& b = elements[j];
      // A blob and the zone it goes to share their colour on purpose.
      if (a.color == b.color || CueOf(a.color) != CueOf(b.color)) continue;
      for (Vision v : kVisions) {
        const double d = DeltaE(ColourOf(p, a), ColourOf(p, b), v);
        if (d < kApart) {
          out.push_back(Describe(a) + " / " + Describe(b) + " in " + Name(v) + ": " + std::to_string(d));
        }
      }
    }
  }
  return out;
}

TEST(ColourCues, TheSimulationKeepsGreysAndSeparatesWhatItShould) {
  struct Case {
    vec4 a, b;
    Vision vision;
    double low, high;  // the delta E expected
  } cases[] = {
      // White and grey stay where they are (each matrix's rows sum to 1).
      {vec4(1.0f), vec4(1.0f), Vision::Protanopia, 0.0, 0.01},
      {vec4(0.5f, 0.5f, 0.5f, 1.0f), vec4(0.5f, 0.5f, 0.5f, 1.0f), Vision::Tritanopia, 0.0, 0.01},
      {vec4(1.0f), vec4(0.0f, 0.0f, 0.0f, 1.0f), Vision::Deuteranopia, 99.0, 101.0},
      // A red and an olive green collapse for deuteranopia, not for
      // tritanopia.
      {vec4(0.8f, 0.2f, 0.2f, 1.0f), vec4(0.35f, 0.45f, 0.2f, 1.0f), Vision::Deuteranopia, 0.0, 15.0},
      {vec4(0.8f, 0.2f, 0.2f, 1.0f), vec4(0.35f, 0.45f, 0.2f, 1.0f), Vision::Tritanopia, 40.0, 200.0},
      // The earlier zone colours the test found too close (under 15).
      {vec4(0.25f, 0.55f, 1.0f, 1.0f), vec4(0.62f, 0.36f, 0.9f, 1.0f), Vision::Deuteranopia, 0.0, 15.0},
      {vec4(0.3f, 0.78f, 0.3f, 1.0f), vec4(0.92f, 0.2f, 0.2f, 1.0f), Vision::Deuteranopia, 0.0, 15.0},
      {vec4(1.0f, 0.56f, 0.1f, 1.0f), vec4(0.3f, 0.78f, 0.3f, 1.0f), Vision::Protanopia, 0.0, 15.0},
      // In greyscale only the lightness is left: blue and pink meet.
      {vec4(0.16f, 0.52f, 1.0f, 1.0f), vec4(1.0f, 0.4f, 0.7f, 1.0f), Vision::Greyscale, 0.0, 12.0},
  };
  for (const Case& c : cases) {
    const double d = DeltaE(c.a, c.b, c.vision);
    EXPECT_GE(d, c.low) << Name(c.vision);
    EXPECT_LE(d, c.high) << Name(c.vision);
  }
}

TEST(ColourCues, ColoursThatMeetInALevelDifferInColourOrInShape) {
  const Palette p = ContentPalette();
  const auto levels = ContentLevels();
  ASSERT_GE(levels.size(), 23u);
  for (const auto& [name, elements] : levels) {
    EXPECT_EQ(Confusions(p, std::vector<Element>(elements.begin(), elements.end())), std::vector<std::string>{})
        << name;
  }
}

TEST(ColourCues, ColoursThatShareACueAreApartWhereverTheyMightMeet) {
  // Every blob colour and every zone colour against every other.
  const Palette p = ContentPalette();
  std::vector<Element> all;
  for (const auto& [color, value] : p.blob) all.push_back({false, color});
  for (const auto& [color, value] : p.zone) all.push_back({true, color});
  EXPECT_EQ(Confusions(p, all), std::vector<std::string>{});
}

TEST(ColourCues, TheZoneColoursOnceTooCloseAreApartForEveryDeficiency) {
  // Blue and violet share a cue (above); red, green and orange zones must
  // also read apart by colour for the three deficiencies.
  const Palette p = ContentPalette();
  const std::pair<ElementColor, ElementColor> pairs[] = {{ElementColor::Blue, ElementColor::Violet},
                                                         {ElementColor::Red, ElementColor::Green},
                                                         {ElementColor::Orange, ElementColor::Green}};
  for (const auto& [a, b] : pairs) {
    for (Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
      EXPECT_GE(DeltaE(p.zone.at(a), p.zone.at(b), v), kApart) << ToString(a) << " / " << ToString(b) << " " << Name(v);
    }
  }
}

TEST(ColourCues, TheConfusionCheckFindsTwoColoursOfOneShapeThatLookAlike) {
  // The check itself: the earlier violet beside blue under one shape.
  Palette p;
  p.zone[ElementColor::Blue] = vec4(0.25f, 0.55f, 1.0f, 1.0f);
  p.zone[ElementColor::Violet] = vec4(0.62f, 0.36f, 0.9f, 1.0f);
  ASSERT_EQ(CueOf(ElementColor::Blue), CueOf(ElementColor::Violet));
  EXPECT_FALSE(Confusions(p, {{true, ElementColor::Blue}, {true, ElementColor::Violet}}).empty());
  // Blue beside pink: as close in greyscale, but the shapes differ.
  p.zone[ElementColor::Pink] = vec4(1.0f, 0.45f, 0.75f, 1.0f);
  EXPECT_TRUE(Confusions(p, {{true, ElementColor::Blue}, {true, ElementColor::Pink}}).empty());
}

}  // namespace
}  // namespace sb::presentation
