// The play scene drawn headless: a level with every look on it, read back
// from the screen where a blob, the sand, the rock and a button must be. A
// shader that does not draw, a renderer that places its mesh wrongly or an
// empty frame fails here.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/play_scene.h"
#include "game/screen_flow.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "platform/io/image_file.h"
#include "platform/render/camera.h"
#include "platform/render/painted_texture.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_element.h"
#include "presentation_fixture.h"
#include "support/looks.h"

namespace sb::presentation {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

using Rgb = std::array<int, 3>;

class PlaySceneShot : public ::testing::Test {
 protected:
  explicit PlaySceneShot(const char* level = "showcase_reach.json") : level_(testing::PresentationLevel(level)) {}
  explicit PlaySceneShot(fs::path level) : level_(std::move(level)) {}

  void SetUp() override {
    content_ = testing::MakeContent("shot", level_);
    dataDir_ = test::MakeTempDir("shot-data");
    std::string error;
    gl_ = platform::HeadlessGl::Create(kWidth, kHeight, &error);
    ASSERT_TRUE(gl_) << error;
    platform::EngineConfig config;
    config.screen = {kWidth, kHeight};
    config.dataDirectory = dataDir_;
    config.contentDirectory = content_;
    engine_ = std::make_unique<platform::Engine>(config);
    gl_->AttachTo(*engine_);
    scene_ = app::BuildPlayScene(*engine_, &error);
    ASSERT_TRUE(scene_) << error;
  }
  void TearDown() override {
    // SB_SHOT_DIR keeps the last frame of each test, to look at.
    if (const char* dir = std::getenv("SB_SHOT_DIR"); dir != nullptr && gl_) {
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      std::string error;
      platform::WritePng(fs::path(dir) / (name + ".png"), kWidth, kHeight, gl_->ReadScreen(), &error);
    }
    scene_.reset();
    if (engine_) engine_->Shutdown();
    engine_.reset();
    gl_.reset();
    fs::remove_all(dataDir_);
    fs::remove_all(content_);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(1.0 / 60.0);
  }
  /// The colour drawn at a screen pixel (x, y from the bottom left).
  Rgb At(vec2 screen) {
    const std::vector<uint8_t> px = gl_->ReadScreen();  // top row first
    const int x = static_cast<int>(screen.x);
    const int y = kHeight - 1 - static_cast<int>(screen.y);
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "outside the screen";
    const size_t at = (static_cast<size_t>(std::clamp(y, 0, kHeight - 1)) * kWidth + std::clamp(x, 0, kWidth - 1)) * 4;
    return {px[at], px[at + 1], px[at + 2]};
  }
  Rgb AtWorld(vec2 world) {
    const vec3 s = platform::Camera::Main()->WorldToScreenPoint(vec3(world, 0.0f));
    return At(vec2(s.x, s.y));
  }
  /// The colour at the centre of an interface node's rectangle, moved by
  /// `offset` canvas units.
  Rgb AtControl(const char* name, vec2 offset = vec2(0.0f)) {
    platform::Node* n = engine_->scene().Find(name);
    EXPECT_NE(n, nullptr) << name;
    if (n == nullptr) return {0, 0, 0};
    auto frame = platform::ComputeFrame(*n);
    auto* canvas = platform::FindCanvas(*n);
    return At(canvas->CanvasToScreen(frame->CanvasBounds().Center() + offset));
  }
  const physics::Blob& BlobOf(ElementColor color) {
    for (const physics::Blob* b : physics::PhysicsManager::blobs) {
      if (b->color == color) return *b;
    }
    ADD_FAILURE() << "no blob of colour " << ToString(color);
    return *physics::PhysicsManager::blobs.front();
  }
  /// The body colour of a blob: below its eyes, inside its outline.
  Rgb BodyOf(ElementColor color) {
    const physics::Blob& b = BlobOf(color);
    return AtWorld(b.centerMass + vec2(0.0f, -0.45f * b.radius));
  }

  fs::path level_;
  fs::path content_;
  fs::path dataDir_;
  std::unique_ptr<platform::HeadlessGl> gl_;
  std::unique_ptr<platform::Engine> engine_;
  std::optional<app::PlayScene> scene_;
};

int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST_F(PlaySceneShot, BlobsSandRockAndButtonsAreDrawnWhereTheyAre) {
  Frames(40);
  scene_->play();
  Frames(40);
  ASSERT_EQ(physics::PhysicsManager::blobs.size(), 5u);

  const Rgb blue = BodyOf(ElementColor::Blue);
  EXPECT_GT(blue[2], 170) << "blue body";
  EXPECT_GT(blue[2], blue[0] + 80);
  const Rgb pink = BodyOf(ElementColor::Pink);
  EXPECT_GT(pink[0], 190) << "pink body";
  EXPECT_GT(pink[0], pink[1] + 60);
  EXPECT_GT(pink[2], pink[1]);
  const Rgb orange = BodyOf(ElementColor::Orange);
  EXPECT_GT(orange[0], 190) << "orange body";
  EXPECT_GT(orange[1], orange[2] + 60);
  const Rgb grey = BodyOf(ElementColor::Grey);
  EXPECT_LT(std::abs(grey[0] - grey[2]), 30) << "grey body";
  const Rgb frozen = BodyOf(ElementColor::FrozenBlue);
  EXPECT_GT(frozen[2], 200) << "frozen body";
  EXPECT_GT(frozen[0], 120) << "paler than the blue one";

  // Every colour stands apart from the others.
  const std::vector<Rgb> bodies = {blue, pink, orange, grey, frozen};
  for (size_t i = 0; i < bodies.size(); ++i) {
    for (size_t j = i + 1; j < bodies.size(); ++j) EXPECT_GT(Distance(bodies[i], bodies[j]), 90) << i << " " << j;
  }

  // Sand between the pockets, rock at the bottom ledge: the terrain is drawn.
  const Rgb sand = AtWorld(vec2(0.0f, -1.2f));
  EXPECT_GT(sand[0], 150) << "sand";
  EXPECT_GT(sand[0], sand[2] + 50);
  const Rgb rock = AtWorld(vec2(0.3f, -4.7f));
  EXPECT_LT(std::abs(rock[0] - rock[2]), 45) << "rock is grey";
  EXPECT_GT(Distance(rock, sand), 120);

  // The buttons of the in-game screen: white faces, dark icons.
  struct Button {
    const char* name;
    vec2 ink;  // a point of the icon, from the button's centre (canvas units)
  };
  for (const Button& b :
       {Button{"Restart", vec2(0.0f, -27.0f)}, Button{"Hint", vec2(0.0f, 8.0f)}, Button{"Skip", vec2(0.0f, 0.0f)}}) {
    const Rgb face = AtControl(b.name, vec2(-60.0f, -60.0f));
    EXPECT_GT(face[0] + face[1] + face[2], 3 * 225) << b.name;
    const Rgb icon = AtControl(b.name, b.ink);
    EXPECT_LT(icon[0] + icon[1] + icon[2], 3 * 150) << b.name << " icon";
  }
}

TEST_F(PlaySceneShot, TheStartScreenShowsTheLevelOverTheWorld) {
  Frames(30);
  ASSERT_EQ(scene_->refs.uiManager->CurrentScreen(), "start");
  const Rgb number = AtControl("Number", vec2(0.0f, 0.0f));
  EXPECT_GT(number[0] + number[1] + number[2], 3 * 200) << "the white level number \"1\"";
  const Rgb panel = AtControl("LevelBlock", vec2(-200.0f, 0.0f));
  EXPECT_LT(panel[0] + panel[1] + panel[2], 3 * 170) << "on its dark panel";
  EXPECT_GT(BodyOf(ElementColor::Blue)[2], 170) << "the world is drawn under the start screen";
}

// The interface's icons are painted when first needed: the first frame of
// the start screen paints the ones it shows, and leaves those of the other
// screens (the level's buttons, the end screens', the level grid's, the
// settings') to the frames after it, one a frame, until all are painted.
TEST_F(PlaySceneShot, TheFirstFramePaintsOnlyTheIconsItShows) {
  struct Icon {
    const platform::UiImage* image;
    const platform::PaintedTexture* texture;
  };
  std::vector<Icon> icons;
  const std::function<void(const platform::Node&)> walk = [&](const platform::Node& n) {
    if (const auto* image = n.GetComponent<platform::UiImage>(); image != nullptr && image->sprite) {
      if (const auto* t = dynamic_cast<const platform::PaintedTexture*>(image->sprite->texture.get())) {
        icons.push_back({image, t});
      }
    }
    for (const auto& child : n.children()) walk(*child);
  };
  for (const auto& root : engine_->scene().roots()) walk(*root);
  ASSERT_GE(icons.size(), 15u) << "the interface's icons";
  for (const Icon& icon : icons) EXPECT_FALSE(icon.texture->painted()) << icon.image->node().name;

  Frames(1);
  ASSERT_EQ(scene_->refs.uiManager->CurrentScreen(), "start");
  std::vector<std::string> painted, left;
  for (const Icon& icon : icons) {
    (icon.texture->painted() ? painted : left).push_back(icon.image->node().parent()->name);
    if (icon.image->node().ActiveInHierarchy()) {
      EXPECT_TRUE(icon.texture->painted()) << icon.image->node().parent()->name << " is shown and painted";
    }
  }
  EXPECT_FALSE(painted.empty());
  EXPECT_GE(left.size(), 10u) << "the other screens' icons wait";
  for (const char* button : {"Restart", "Hint", "Skip"}) {
    EXPECT_NE(std::find(left.begin(), left.end(), button), left.end()) << button << " is not on the start screen";
  }
  const auto paintedCount = [&] {
    return std::count_if(icons.begin(), icons.end(), [](const Icon& i) { return i.texture->painted(); });
  };
  for (int frame = 0; frame < 3; ++frame) {
    const auto before = paintedCount();
    Frames(1);
    EXPECT_LE(paintedCount(), before + 1) << "one a frame";
  }
  Frames(static_cast<int>(icons.size()));
  for (const Icon& icon : icons) EXPECT_TRUE(icon.texture->painted()) << icon.image->node().parent()->name;
  EXPECT_EQ(engine_->deferredTasks(), 0u);
}

class FitShot : public PlaySceneShot {
 protected:
  FitShot() : PlaySceneShot("showcase_fit.json") {}
};

TEST_F(FitShot, ZoneOutlinesShowTheirZonesColour) {
  Frames(30);
  scene_->play();
  Frames(10);
  // Across the left edge of each zone (level coordinates of showcase_fit),
  // the most saturated pixel of the outline band, whose stripes are white.
  auto acrossEdge = [&](float x, auto score) {
    Rgb best{0, 0, 0};
    for (int k = -8; k <= 8; ++k) {
      const Rgb c = AtWorld(vec2(x + 0.01f * static_cast<float>(k), -3.4f));
      if (score(c) > score(best)) best = c;
    }
    return best;
  };
  const Rgb blueEdge = acrossEdge(-2.7f, [](const Rgb& c) { return c[2] - c[0]; });
  EXPECT_GT(blueEdge[2], blueEdge[0] + 100) << "blue zone outline";
  const Rgb pinkEdge = acrossEdge(0.9f, [](const Rgb& c) { return c[0] - c[1]; });
  EXPECT_GT(pinkEdge[0], pinkEdge[1] + 80) << "pink zone outline";
  EXPECT_GT(pinkEdge[2], pinkEdge[1]);
  // Inside the zone the level shows through (the sky behind the cave).
  const Rgb inside = AtWorld(vec2(-1.8f, -2.7f));
  const Rgb sky = AtWorld(vec2(0.0f, -3.0f));
  EXPECT_LT(Distance(inside, sky), 30) << "only the outline is drawn";
}

// A played frame of a level, everything in it (terrain, blob bodies and
// eyes, rigid bodies, zones, counter, interface), against its picture in
// tests/presentation/looks/, made before the drawing was made cheaper
// (SB_UPDATE_LOOKS=1 writes them anew). Drawing objects together or
// filtering the fields in hardware may round differently, but the look
// stays: over all pixels and channels the mean absolute difference is at
// most 0.5 (of 255), and no channel of any pixel is off by more than 24.
// The levels: the two showcase levels and the heaviest catalogue level (a
// Descent of twelve blobs).
class WholeFrameShot : public PlaySceneShot, public ::testing::WithParamInterface<const char*> {
 protected:
  WholeFrameShot() : PlaySceneShot(LevelFile(GetParam())) {}
  static fs::path LevelFile(const std::string& name) {
    const fs::path showcase = testing::PresentationLevel(name + ".json");
    return fs::exists(showcase) ? showcase : fs::path(SB_CONTENT_DIR) / "levels" / (name + ".json");
  }
};

TEST_P(WholeFrameShot, LooksAsItDid) {
  Frames(40);
  scene_->play();
  Frames(90);
  ASSERT_EQ(scene_->refs.uiManager->CurrentScreen(), "ingame");
  const std::vector<uint8_t> screen = gl_->ReadScreen();
  const fs::path reference = fs::path(SB_TESTS_DIR) / "presentation" / "looks" / (std::string(GetParam()) + ".png");
  const test::LookDifference diff = test::CompareWithLook(screen, kWidth, kHeight, reference);
  ASSERT_TRUE(diff.error.empty()) << diff.error;
  std::printf("%s: mean absolute difference %.4f, largest %d\n", GetParam(), diff.mean, diff.worst);
  EXPECT_LE(diff.mean, 0.5) << "mean absolute difference";
  EXPECT_LE(diff.worst, 24) << "largest difference of a channel";
}

INSTANTIATE_TEST_SUITE_P(Levels, WholeFrameShot, ::testing::Values("showcase_reach", "showcase_fit", "Level_AAS_D"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace sb::presentation
