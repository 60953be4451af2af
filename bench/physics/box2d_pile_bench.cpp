// The pile scenes of pile_scene.h in Box2D 2.4, built the way a Box2D
// developer builds them, as the yardstick for the game's own physics:
//   BM_Box2DBlobPile/N  N soft blobs, each a centre body and a ring of 26
//                       small circle bodies (the ring of radius 0.5, the
//                       circles just touching their neighbours); distance
//                       joints join ring neighbours (rigid) and every ring
//                       body to the centre (springs of 4 Hz, damping ratio
//                       0.5)
//   BM_Box2DBoxPile/N   N boxes of 0.5 x 0.5
// Ground and walls are edge shapes. Box2D's default solver iterations (8
// velocity, 3 position) at the fixed step 1/60 s, its default continuous
// collision, and sleeping switched off: the game's bodies never sleep, so a
// settled pile is timed while Box2D still simulates every body (with
// sleeping on, resting Box2D bodies cost nothing and the step is not
// comparable). Two variants for the record, not yardsticks:
//   BM_Box2DBlobPileDiscrete/N  continuous collision off (at 50 blobs and
//                               more Box2D's time goes mostly into its
//                               time-of-impact pass, which grows faster than
//                               the number of bodies)
//   BM_Box2DBoxPileSleeping/N   Box2D's defaults, sleeping on Friction, restitution and
// damping follow the game's templates (frictionFactor 0.3, bouncingFactor
// 0.1, velocityDamping 0.04 per step = 2.5 per second for the blobs;
// frictDynCoeff 0.3, restitutionCoeff 0.1, damping 0.005 and 0.02 per step for
// the boxes); they change how the piles settle, hardly what a step costs.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "pile_scene.h"

namespace sb::bench {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kPi = 3.14159265358979f;

/// Box2D's damping per second that removes `perStep` of the velocity each
/// step of 1/60 s (Box2D applies v *= 1 / (1 + h * c)).
float DampingPerSecond(float perStep) { return (1.0f / (1.0f - perStep) - 1.0f) / kFixedStep; }

struct Settings {
  bool continuous = true;
  bool sleeping = false;
};

std::unique_ptr<b2World> MakeContainer(Settings settings) {
  auto world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
  world->SetContinuousPhysics(settings.continuous);
  world->SetAllowSleeping(settings.sleeping);
  b2BodyDef def;
  b2Body* ground = world->CreateBody(&def);
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(-kWallX, kFloorY), b2Vec2(kWallX, kFloorY));
  ground->CreateFixture(&edge, 0.0f);
  for (float x : {-kWallX, kWallX}) {
    edge.SetTwoSided(b2Vec2(x, kFloorY), b2Vec2(x, 200.0f));
    ground->CreateFixture(&edge, 0.0f);
  }
  return world;
}

/// One soft blob centred at c; returns its centre body.
b2Body* AddBlob(b2World& world, vec2 c) {
  const int n = kBlobParticles;
  // Ring circles of radius rs with centres on a circle of radius R - rs, so
  // that the blob's outer radius is R and neighbours just touch.
  const float s = std::sin(kPi / static_cast<float>(n));
  const float rs = kBlobRadius * s / (1.0f + s);
  const float ringRadius = kBlobRadius - rs;
  const float damping = DampingPerSecond(0.04f);

  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.linearDamping = damping;
  def.position.Set(c.x, c.y);
  b2Body* centre = world.CreateBody(&def);
  b2CircleShape core;
  core.m_radius = 0.1f;
  b2FixtureDef coreFixture;
  coreFixture.shape = &core;
  coreFixture.density = 1.0f;
  coreFixture.friction = 0.3f;
  coreFixture.restitution = 0.1f;
  centre->CreateFixture(&coreFixture);

  b2CircleShape small;
  small.m_radius = rs;
  b2FixtureDef fixture;
  fixture.shape = &small;
  fixture.density = 1.0f;
  fixture.friction = 0.3f;
  fixture.restitution = 0.1f;
  std::vector<b2Body*> ring;
  for (int i = 0; i < n; ++i) {
    const float a =
        kPi / static_cast<float>(n) + (2.0f * kPi * static_cast<float>(i) / static_cast<float>(n) + kPi / 2.0f);
    def.position.Set(c.x + ringRadius * std::cos(a), c.y + ringRadius * std::sin(a));
    b2Body* body = world.CreateBody(&def);
    body->CreateFixture(&fixture);
    ring.push_back(body);
  }
  for (int i = 0; i < n; ++i) {
    b2Body* a = ring[static_cast<size_t>(i)];
    b2Body* b = ring[static_cast<size_t>((i + 1) % n)];
    b2DistanceJointDef edgeJoint;
    edgeJoint.Initialize(a, b, a->GetPosition(), b->GetPosition());
    edgeJoint.minLength = edgeJoint.maxLength = edgeJoint.length;  // rigid
    world.CreateJoint(&edgeJoint);

    b2DistanceJointDef spoke;
    spoke.Initialize(centre, a, centre->GetPosition(), a->GetPosition());
    b2LinearStiffness(spoke.stiffness, spoke.damping, 4.0f, 0.5f, centre, a);
    world.CreateJoint(&spoke);
  }
  return centre;
}

b2Body* AddBox(b2World& world, const BoxSpawn& s) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(s.centre.x, s.centre.y);
  def.angle = s.angleDegrees * kPi / 180.0f;
  def.linearDamping = DampingPerSecond(0.005f);
  def.angularDamping = DampingPerSecond(0.02f);
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(kBoxSize.x * 0.5f, kBoxSize.y * 0.5f);
  b2FixtureDef fixture;
  fixture.shape = &box;
  fixture.density = 1.0f;
  fixture.friction = 0.3f;
  fixture.restitution = 0.1f;
  body->CreateFixture(&fixture);
  return body;
}

void Step(b2World& world) { world.Step(kFixedStep, kVelocityIterations, kPositionIterations); }

void RunPile(benchmark::State& state, b2World& world, const std::vector<b2Body*>& tracked) {
  for (int k = 0; k < kSettleSteps; ++k) Step(world);
  size_t contacts = 0;
  for (auto _ : state) {
    Step(world);
    contacts += static_cast<size_t>(world.GetContactCount());
  }
  float top = -1e9f;
  for (const b2Body* b : tracked) top = std::max(top, b->GetPosition().y);
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(std::max<int64_t>(1, state.iterations())));
  state.counters["top"] = top;
}

void BlobPile(benchmark::State& state, Settings settings) {
  auto world = MakeContainer(settings);
  std::vector<b2Body*> centres;
  for (vec2 c : BlobSpawns(static_cast<int>(state.range(0)))) centres.push_back(AddBlob(*world, c));
  RunPile(state, *world, centres);
}

void BoxPile(benchmark::State& state, Settings settings) {
  auto world = MakeContainer(settings);
  std::vector<b2Body*> boxes;
  for (const BoxSpawn& s : BoxSpawns(static_cast<int>(state.range(0)))) boxes.push_back(AddBox(*world, s));
  RunPile(state, *world, boxes);
}

void BM_Box2DBlobPile(benchmark::State& state) { BlobPile(state, Settings{}); }
void BM_Box2DBlobPileDiscrete(benchmark::State& state) { BlobPile(state, Settings{.continuous = false}); }
void BM_Box2DBoxPile(benchmark::State& state) { BoxPile(state, Settings{}); }
void BM_Box2DBoxPileSleeping(benchmark::State& state) { BoxPile(state, Settings{.sleeping = true}); }

BENCHMARK(BM_Box2DBlobPile)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DBlobPileDiscrete)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DBoxPile)->Arg(10)->Arg(50)->Arg(200)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DBoxPileSleeping)->Arg(10)->Arg(50)->Arg(200)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb::bench
