// The world's solver of several blobs at once (blob_batch.h) gives every
// blob exactly what its own ConstraintsProjection gives: the same predicted
// positions, centre, angular momentum and bounding radius, bit for bit. The
// blobs are random: squashed and noisy rings spinning either way, random
// contact records (several on one particle too), random tuning, every
// combination of constraints, particle and iteration counts that group or
// not, groups of 1 to 37 blobs.

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "physics/blob.h"
#include "physics/blob_batch.h"
#include "physics/physics_manager.h"
#include "physics_fixture.h"
#include "platform/scene/node.h"

namespace sb::physics {
namespace {

using testing::TerrainField;

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameState(const Blob& a, const Blob& b) {
  if (a.newPos.size() != b.newPos.size()) return false;
  for (size_t i = 0; i < a.newPos.size(); ++i) {
    if (!SameBits(a.newPos[i], b.newPos[i])) return false;
  }
  return SameBits(a.centerMass, b.centerMass) && SameBits(a.angularMomentum, b.angularMomentum) &&
         SameBits(a.boundingRadius, b.boundingRadius);
}

class BlobBatchTest : public ::testing::Test {
 protected:
  void SetUp() override { engine->scene().CreateRoot("Physics")->AddComponent<PhysicsManager>(); }

  /// A blob of `n` particles (26 and 52 as the game makes them; others by
  /// hand) in a random state.
  Blob* RandomBlob(int n, std::mt19937& rng) {
    platform::Node* node = engine->scene().CreateRoot("blob");
    Blob* b = node->AddComponent<Blob>();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), noise(-0.04f, 0.04f), centre(-3.0f, 3.0f);
    b->radius = n == 52 ? 1.2f : 0.5f;
    b->initialPos = vec2(centre(rng), centre(rng));
    b->Init();
    if (n != b->nbPoints) {
      // A ring of another size, made the way Init makes one.
      b->nbPoints = n;
      b->lastPos.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        b->lastPos[static_cast<size_t>(i)] = b->initialPos + b->radius * vec2(std::cos(a), std::sin(a));
      }
      b->velocity.assign(static_cast<size_t>(n), vec2(0.0f));
      b->S0 = testing::RingArea(b->lastPos);
      b->d = glm::length(b->lastPos[0] - b->lastPos[1]);
    }
    // Squashed, noisy, spinning one way or the other.
    const vec2 squash(0.8f + 0.4f * unit(rng), 0.8f + 0.4f * unit(rng));
    const float spin = unit(rng) < 0.5f ? -3.0f : 3.0f;
    b->newPos.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      const vec2 r = b->lastPos[k] - b->initialPos;
      b->newPos[k] = b->initialPos + r * squash + vec2(noise(rng), noise(rng));
      b->velocity[k] = spin * vec2(-r.y, r.x) + vec2(noise(rng), noise(rng)) * 10.0f;
    }
    b->k_dist = 0.1f + 0.9f * unit(rng);
    b->k_surf = unit(rng);
    b->overPressure = 0.9f + 0.3f * unit(rng);
    // Contacts: half-planes cutting into the ring, some particles twice.
    b->collisionConstraints.clear();
    b->collidingIndex.clear();
    const int nbContacts = static_cast<int>(rng() % 30);
    for (int c = 0; c < nbContacts; ++c) {
      const int i = static_cast<int>(rng() % static_cast<unsigned>(n));
      const float a = 6.2831853f * unit(rng);
      const vec2 normal(std::cos(a), std::sin(a));
      const vec2 point = b->newPos[static_cast<size_t>(i)] + (unit(rng) - 0.3f) * 0.1f * normal;
      b->collisionConstraints.emplace_back(i, point, normal, static_cast<int32_t>(rng() % 3));
      b->collidingIndex.push_back(i);
    }
    return b;
  }

  test::TestEngine engine;
  TerrainField terrain{engine->scene()};
};

struct Shape {
  int n;
  int iterations;
  bool dist, surf;
};

TEST_F(BlobBatchTest, EveryBlobEndsAsItsOwnProjectionLeavesIt) {
  const Shape shapes[] = {{26, 40, true, true},  {26, 7, true, true},  {52, 40, true, true},  {26, 40, false, true},
                          {26, 40, true, false}, {26, 0, true, true},  {26, 1, true, true},   {3, 5, true, true},
                          {5, 9, true, true},    {27, 40, true, true}, {26, 40, false, false}};
  std::mt19937 rng(5);
  BlobBatchScratch scratch, scratchPortable;
  int compared = 0;
  for (int round = 0; round < 40; ++round) {
    // A mixed crowd: most blobs share the game's shape, others do not.
    const int count = 1 + static_cast<int>(rng() % 37);
    std::vector<Blob*> reference, batched, portable;
    for (int k = 0; k < count; ++k) {
      const Shape& s = rng() % 3 == 0 ? shapes[rng() % std::size(shapes)] : shapes[round % 4];
      Blob* b = RandomBlob(s.n, rng);
      b->nbSolverIter = s.iterations;
      b->dist_Constraint = s.dist;
      b->surf_Constraint = s.surf;
      // Three copies of the same blob.
      Blob* c1 = engine->scene().CreateRoot("copy")->AddComponent<Blob>(*b);
      Blob* c2 = engine->scene().CreateRoot("copy")->AddComponent<Blob>(*b);
      reference.push_back(b);
      batched.push_back(c1);
      portable.push_back(c2);
    }
    for (Blob* b : reference) b->ConstraintsProjection();
    ProjectBlobs(batched, scratch);
    ProjectBlobsPortable(portable, scratchPortable);
    for (int k = 0; k < count; ++k) {
      const size_t u = static_cast<size_t>(k);
      ASSERT_TRUE(SameState(*reference[u], *batched[u])) << "round " << round << " blob " << k << " of " << count;
      ASSERT_TRUE(SameState(*reference[u], *portable[u])) << "round " << round << " blob " << k << " (plain lanes)";
      ++compared;
    }
  }
  EXPECT_GT(compared, 400);
}

TEST_F(BlobBatchTest, TheBlobsAreReallyMovedAndSweepBothWays) {
  // The comparison above would hold trivially if nothing moved.
  std::mt19937 rng(9);
  int backward = 0, forward = 0, moved = 0;
  for (int k = 0; k < 40; ++k) {
    Blob* b = RandomBlob(26, rng);
    b->nbSolverIter = 40;
    const std::vector<vec2> before = b->newPos;
    std::vector<Blob*> one{b};
    BlobBatchScratch scratch;
    ProjectBlobs(one, scratch);
    (b->angularMomentum > 0.0f ? backward : forward) += 1;
    moved += b->newPos != before ? 1 : 0;
  }
  EXPECT_GT(backward, 5);
  EXPECT_GT(forward, 5);
  EXPECT_EQ(moved, 40);
}

}  // namespace
}  // namespace sb::physics
