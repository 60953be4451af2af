// The world step is reproducible to the bit: three scenes are run for
// seconds and every step's positions, velocities and contact records (in
// their order) are folded into one hash, which must equal the hash recorded
// when the scenes were first written. Speed work on the contact passes and
// the solvers keeps these hashes; a change of behaviour (another record
// order, another rounding) changes them.
//
// The scenes carry their own tuning (the values of content/scene.json when
// they were recorded), so that retuning the game's content does not touch
// them. They mix what the step distinguishes: blob colours that pair and
// thaw, rings of 26 and 52 particles, both velocity modes, several solver
// iteration counts, a blob without edge constraints, boxes, round rigid
// bodies, obstacles, carved sand and rock.

#include <cmath>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace sb::physics {
namespace {

using level::BuildingBlock;
using testing::World;

// ---------------------------------------------------------------------------
// The recorded tuning.

BlobTuning RecordedBlob(bool simulated) {
  BlobTuning t;
  t.gravity = vec2(0.0f, -9.81f);
  t.velocityDamping = 0.04f;
  t.bouncingFactor = 0.1f;
  t.frictionFactor = 0.3f;
  t.bouncingMode = false;
  t.k_surf = 1.0f;
  t.overPressure = 1.05f;
  t.k_dist = 0.3f;
  t.nbSolverIter = 40;
  t.surf_Constraint = true;
  t.dist_Constraint = true;
  t.simulated = simulated;
  t.state = PairingState::NotPaired;
  return t;
}

RigidTuning RecordedRigid() {
  RigidTuning t;
  t.gravity = vec2(0.0f, -9.81f);
  t.linearVelocityDamping = 0.005f;
  t.angularVelocityDamping = 0.02f;
  t.angularVelocityMax = 10.0f;
  t.velocityMax = 20.0f;
  t.nbSolverIter = 8;
  t.frictDynCoeff = 0.3f;
  t.restitutionCoeff = 0.1f;
  t.simulated = true;
  return t;
}

void ApplyRecordedTuning(World& w) {
  for (size_t s = 0; s < 5; ++s) ApplyTuning(RecordedBlob(s != 4), *w.manager->blobTemplate[s]);
  RigidTuning box = RecordedRigid();
  box.nbPoints = 24;
  ApplyTuning(box, *w.manager->rigidTemplate[0]);
  RigidTuning circle = RecordedRigid();
  for (int k = 0; k < 24; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / 24.0f;
    circle.objSpPos.emplace_back(0.5f * std::cos(a), 0.5f * std::sin(a));
  }
  circle.nbPoints = 24;
  ApplyTuning(circle, *w.manager->rigidTemplate[1]);
}

// ---------------------------------------------------------------------------
// The hash: FNV-1a over the bytes of every value, in a fixed order.

class Hash {
 public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
  }
  void F(float v) { Bytes(&v, sizeof v); }
  void I(int32_t v) { Bytes(&v, sizeof v); }
  void V(vec2 v) {
    F(v.x);
    F(v.y);
  }
  void Vs(const std::vector<vec2>& vs) {
    I(static_cast<int32_t>(vs.size()));
    for (const vec2& v : vs) V(v);
  }
  void Contacts(const PhysicalObject& b) {
    I(static_cast<int32_t>(b.collisionConstraints.size()));
    for (const CollisionConstraint& c : b.collisionConstraints) {
      I(c.particleIndex);
      V(c.contactPoint);
      V(c.contactNormal);
      I(c.type);
    }
    for (int32_t k : b.collidingIndex) I(k);
    for (bool r : b.collisionRealized) I(r ? 1 : 0);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

void HashWorld(Hash& h) {
  for (const Blob* b : PhysicsManager::blobs) {
    h.Vs(b->lastPos);
    h.Vs(b->velocity);
    h.V(b->centerMass);
    h.F(b->boundingRadius);
    h.F(b->angularMomentum);
    h.I(static_cast<int32_t>(b->state));
    h.I(static_cast<int32_t>(b->color));
    h.I(b->simulated ? 1 : 0);
    h.Contacts(*b);
  }
  for (const Rigid* r : PhysicsManager::rigids) {
    h.Vs(r->lastPos);
    h.V(r->lastPosCM);
    h.F(r->lastAngle);
    h.V(r->velocity);
    h.F(r->angularVelocity);
    h.F(r->cos);
    h.F(r->sin);
    h.Contacts(*r);
  }
}

/// What a run went through, so that a scene is known to exercise the
/// passes it is meant to.
struct Seen {
  int contacts[2][3] = {};  // [blob, rigid][record type]: steps with such a record
  int eyesHappy = 0, unFreezes = 0;
};

void Note(Seen& seen) {
  auto note = [&](const PhysicalObject& b, int kind) {
    bool types[3] = {};
    for (const CollisionConstraint& c : b.collisionConstraints) types[c.type] = true;
    for (int t = 0; t < 3; ++t) seen.contacts[kind][t] += types[t] ? 1 : 0;
  };
  for (const Blob* b : PhysicsManager::blobs) note(*b, 0);
  for (const Rigid* r : PhysicsManager::rigids) note(*r, 1);
}

/// Runs `frames` frames (one fixed step each) and hashes the world after
/// every one, then the calls the bodies made on their views.
uint64_t RunAndHash(World& w, int frames, Seen& seen) {
  Hash h;
  for (int f = 0; f < frames; ++f) {
    w.Frames(1);
    HashWorld(h);
    Note(seen);
  }
  for (size_t k = 0; k < PhysicsManager::blobs.size(); ++k) {
    h.I(w.blobView(static_cast<int>(k)).eyesHappy);
    h.I(w.blobView(static_cast<int>(k)).unFreezes);
    seen.eyesHappy += w.blobView(static_cast<int>(k)).eyesHappy;
    seen.unFreezes += w.blobView(static_cast<int>(k)).unFreezes;
  }
  return h.value();
}

// ---------------------------------------------------------------------------
// The scenes.

vec3 Ground(vec2 p) { return testing::GroundBelow(-4.0f, p); }

// A pile of blue, pink, grey and frozen blobs in a pit, with variants of the
// blob tuning written after the population.
void BlobPile(World& w) {
  w.terrain.FillSand(Ground);
  w.terrain.CarveSand({-1.6f, -4.0f}, {1.6f, -4.0f}, 0.9f);
  const ElementColor colours[] = {ElementColor::Blue, ElementColor::Pink, ElementColor::Grey, ElementColor::Blue,
                                  ElementColor::Orange};
  w.AddBlob(ElementColor::FrozenBlue, {0.0f, -3.6f});
  for (int k = 0; k < 24; ++k) {
    const float x = -2.2f + 1.1f * static_cast<float>(k % 5) + (k / 5 % 2 == 0 ? -0.15f : 0.15f);
    const float y = -2.5f + 1.05f * static_cast<float>(k / 5);
    w.AddBlob(colours[k % 5], {x, y}, 0.95f);
  }
  w.AddBlob(ElementColor::Pink, {0.3f, 4.2f}, 2.4f);  // 52 particles
  w.AddBoxObstacle({-2.5f, 0.0f}, {0.5f, 0.5f}, 30.0f);
  w.Reset();
  w.blob(3).bouncingMode = true;
  w.blob(5).nbSolverIter = 7;
  w.blob(7).dist_Constraint = false;
  w.blob(9).surf_Constraint = false;
  w.blob(11).nbSolverIter = 0;
  w.blob(13).velocity.assign(w.blob(13).velocity.size(), vec2(2.0f, 1.0f));  // spinning the other way in the pile
}

// Boxes and round bodies falling on sand and rock among obstacles, with a
// few blobs between them.
void RigidPile(World& w) {
  w.terrain.FillSand(Ground);
  w.terrain.CarveSand({0.5f, -4.0f}, {2.0f, -4.6f}, 0.7f);
  w.terrain.FillRock([](vec2 p) { return testing::SolidBox({-3.0f, -5.0f}, {-1.0f, -3.6f}, p); });
  w.AddBoxObstacle({1.8f, -2.0f}, {0.8f, 0.3f}, -20.0f);
  for (int k = 0; k < 18; ++k) {
    const float x = -2.4f + 0.7f * static_cast<float>(k % 8);
    const float y = -3.0f + 0.75f * static_cast<float>(k / 8);
    const float angle = k % 3 == 0 ? 12.0f : -7.0f;
    if (k % 6 == 5) {
      w.AddRigid(level::BuildingBlock::Geometry::Circle, {x, y}, {1.0f, 1.0f});
    } else {
      w.AddRigid(level::BuildingBlock::Geometry::Box, {x, y}, {0.5f + 0.1f * static_cast<float>(k % 3), 0.45f}, angle);
    }
  }
  for (int k = 0; k < 4; ++k) w.AddBlob(k % 2 == 0 ? ElementColor::Blue : ElementColor::Pink, {-1.8f + 1.2f * k, 0.8f});
  w.Reset();
}

struct Recorded {
  const char* name;
  void (*build)(World&);
  int frames;
  uint64_t hash;
  // What the scene must go through: [blob, rigid][record type] seen in
  // some step, blobs paired, blobs thawed.
  bool needs[2][3];
  bool pairs;
  int thaws;
};

TEST(Determinism, SettledScenesKeepTheirRecordedHash) {
  const Recorded scenes[] = {
      {"resting scene", nullptr, 240, 0xf952baf6d4662ae7ull, {{true, true, true}, {false, true, false}}, false, 0},
      {"blob pile", BlobPile, 300, 0x662814e3d0494dceull, {{true, true, false}, {false, false, false}}, true, 1},
      {"rigid pile", RigidPile, 300, 0x6f57f1a3744ccc46ull, {{true, true, true}, {true, true, true}}, true, 0},
  };
  for (const Recorded& s : scenes) {
    test::TestEngine engine;
    World w(engine);
    ASSERT_EQ(w.tuningError, "");
    ApplyRecordedTuning(w);
    if (s.build == nullptr) {
      testing::BuildRestingScene(w, 0);
    } else {
      s.build(w);
    }
    Seen seen;
    const uint64_t h = RunAndHash(w, s.frames, seen);
    std::printf("[ hash     ] %-14s 0x%016llxull\n", s.name, static_cast<unsigned long long>(h));
    EXPECT_EQ(h, s.hash) << s.name;
    for (int kind = 0; kind < 2; ++kind) {
      for (int t = 0; t < 3; ++t) {
        if (s.needs[kind][t]) {
          EXPECT_GT(seen.contacts[kind][t], 0) << s.name << ": body kind " << kind << ", type " << t;
        }
      }
    }
    EXPECT_EQ(seen.eyesHappy > 0, s.pairs) << s.name;
    EXPECT_EQ(seen.unFreezes, s.thaws) << s.name;
  }
}

}  // namespace
}  // namespace sb::physics
