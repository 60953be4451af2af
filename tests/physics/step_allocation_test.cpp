// The world step allocates nothing: every contact list is cleared and
// refilled within the capacity reserved at Init. This file replaces the
// global allocation functions of the test program to count calls.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free by design; GCC, seeing the inlined
// malloc, takes each free for a mismatched release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sb::physics {
namespace {

TEST(WorldStep, AllocatesNothingOnceBodiesExist) {
  test::TestEngine engine;
  testing::World w(engine);
  ASSERT_EQ(w.tuningError, "");
  // Settle first: the first steps find the first contacts.
  testing::BuildRestingScene(w, 60);
  ASSERT_EQ(PhysicsManager::blobs.size(), 10u);
  ASSERT_EQ(PhysicsManager::rigids.size(), 3u);
  size_t contacts = 0;
  const long before = g_allocations.load();
  for (int step = 0; step < 120; ++step) {
    w.manager->FixedUpdate();
    for (const Blob* b : PhysicsManager::blobs) contacts += b->collisionConstraints.size();
  }
  const long during = g_allocations.load() - before;
  EXPECT_GT(contacts, 1000u) << "the scene is in contact";
  EXPECT_EQ(during, 0);
}

}  // namespace
}  // namespace sb::physics
