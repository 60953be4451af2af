// The headless game's memory over many frames in which nothing reads the
// GPU back: the play scene with a hint stroke shown (the world paused, the
// finger away) draws frame after frame. Every frame's GPU work must be
// handed over at its end, as a window's buffer swap does; a headless context
// that only queues it keeps every frame's commands and the buffers they use,
// and the C allocator's bytes grow by the frame without bound.

#include <malloc.h>

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/game_fixture.h"
#include "hints/hint_player.h"

namespace sb::reliability {
namespace {

int64_t MallocInUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

TEST(FrameMemoryTest, FramesWithAHintStrokeShownDoNotGrowTheHeap) {
  game::testing::PlaySceneFixture::Options options;
  options.gpu = true;
  options.width = 270;
  options.height = 480;
  options.level = 1;  // Level_0_R, which has a hint
  options.recordScreens = false;
  game::testing::PlaySceneFixture f(options);
  f.Frames(5);
  f.scene().play();
  f.Frames(5);
  f.scene().hint();
  f.Frames(60);  // the stroke is shown after its delay
  ASSERT_TRUE(f.refs().hintPlayer->strokeActive);
  // The GPU may hold a few frames' work in flight: after a warm-up, the most
  // in use over a second stretch of frames is no more than over a first.
  auto most = [&f](int frames) {
    int64_t m = 0;
    for (int i = 0; i < frames; ++i) {
      f.Frames(1);
      m = std::max(m, MallocInUse());
    }
    return m;
  };
  most(100);
  const int64_t first = most(150);
  const int64_t second = most(150);
  EXPECT_LT(second - first, 8 << 20) << "150 frames took " << (second - first) / 1024 << " KiB more";
}

}  // namespace
}  // namespace sb::reliability
