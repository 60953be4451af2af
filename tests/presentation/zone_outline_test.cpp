// ZoneOutline: zones of a third colour get an outline of their own colour.

#include "presentation/zone_outline.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/render/line_renderer.h"
#include "platform/scene/node.h"
#include "support/gl_fixture.h"

namespace sb::presentation {
namespace {

TEST(ZoneOutline, PicksTheMaterialOfItsZonesColourByItsPlace) {
  test::TestEngine e;
  auto goalMat = std::make_shared<platform::Material>(nullptr, "goal's other-colour outline");
  auto orange = std::make_shared<platform::Material>(nullptr, "orange outline");
  const std::vector<ElementColor> colours = {ElementColor::Pink, ElementColor::Orange, ElementColor::Blue};

  // The template carries both components, so each copy made below has a line to draw and a
  // ZoneOutline to pick its material.
  platform::Node* tmpl = e->scene().CreateTemplate("Outline");
  tmpl->AddComponent<platform::LineRenderer>();
  auto* look = tmpl->AddComponent<ZoneOutline>();
  // An index outside the list answers nullopt rather than reading past the end of the vector.
  look->zoneColor = [&](int i) -> std::optional<ElementColor> {
    if (i < 0 || i >= static_cast<int>(colours.size())) return std::nullopt;
    return colours[static_cast<size_t>(i)];
  };
  // Orange alone gets a material here, so the pink and blue copies show what happens without one.
  look->colorMats[static_cast<size_t>(ElementColor::Orange)] = orange;

  // As the Fit goal draws: one copy per zone, in order, then its material.
  platform::Node* zones = e->scene().CreateRoot("Zones");
  std::vector<platform::LineRenderer*> lines;
  // Order matters: the copy at place i under the parent stands for colours[i], so the second copy
  // looks up Orange.
  for (size_t i = 0; i < colours.size(); ++i) {
    lines.push_back(e->scene().Instantiate(*tmpl, zones)->GetComponent<platform::LineRenderer>());
    lines.back()->material = goalMat;
  }
  // The swap is seen only after a frame has run with the goal's material already set.
  e.Frames(1);
  EXPECT_EQ(lines[0]->material, goalMat) << "pink keeps the goal's material";
  EXPECT_EQ(lines[1]->material, orange);
  EXPECT_EQ(lines[2]->material, goalMat) << "no material for blue here: the goal's stays";
}

}  // namespace
}  // namespace sb::presentation
