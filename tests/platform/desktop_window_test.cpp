// The desktop window: a minimised window runs no frames (the world is
// paused, nothing is drawn) and the first frame after it is restored lasts
// one fixed step, however long the window was away. Needs a display (ctest
// runs it under xvfb-run when it is installed); without one it is skipped.

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backends/sdl/desktop.h"
#include "platform/engine.h"

namespace sb::platform {
namespace {

struct FrameSeen {
  uint64_t frameCount;
  double gameTime;
  int fixedSteps;  // since the start
  std::chrono::steady_clock::time_point wall;
};

TEST(DesktopWindow, AMinimisedWindowRunsNoFramesAndResumesWithoutABurst) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    GTEST_SKIP() << "no display";
  }
  // Late enough that the window system's own start-up events (shown,
  // exposed) have come in.
  constexpr int kHideAfter = 30;
  constexpr auto kAway = std::chrono::milliseconds(600);
  std::vector<FrameSeen> frames;
  int fixedSteps = 0;
  struct Counter : ComponentOf<Counter> {
    int* steps = nullptr;
    void FixedUpdate() override { ++*steps; }
  };
  std::thread restorer;
  DesktopOptions o;
  o.width = 180;
  o.height = 320;
  o.dataDirectory = std::filesystem::temp_directory_path() / "sandblobs-desktop-window-test";
  o.maxFrames = kHideAfter + 10;
  o.afterFrame = [&](Engine& engine, int frame) {
    frames.push_back({engine.time().frameCount, engine.time().time, fixedSteps, std::chrono::steady_clock::now()});
    if (frame == kHideAfter) {
      PostWindowChange(WindowChange::Hidden);
      restorer = std::thread([kAway] {
        std::this_thread::sleep_for(kAway);
        PostWindowChange(WindowChange::Shown);
      });
    }
  };
  const int rc = RunDesktop(
      o, [&](Engine& engine) { engine.scene().CreateRoot("Counter")->AddComponent<Counter>()->steps = &fixedSteps; });
  if (restorer.joinable()) restorer.join();
  if (rc == 1) GTEST_SKIP() << "no window or GL context on this display";
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(frames.size(), static_cast<size_t>(kHideAfter + 10));
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].frameCount, frames[i - 1].frameCount + 1);
  // Frames kHideAfter and kHideAfter + 1 straddle the time away.
  const FrameSeen& before = frames[kHideAfter - 1];
  const FrameSeen& after = frames[kHideAfter];
  EXPECT_GE(after.wall - before.wall, kAway - std::chrono::milliseconds(50)) << "frames ran while minimised";
  EXPECT_LE(after.gameTime - before.gameTime, 1.5 / 60.0) << "no catch-up after the pause";
  EXPECT_LE(after.fixedSteps - before.fixedSteps, 2) << "the world did not race to catch up";
}

}  // namespace
}  // namespace sb::platform
