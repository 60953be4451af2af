// The web step benchmark (bench/web/index.html, driven by bench/web/run):
// the fixed world step (PhysicsManager::FixedUpdate) of a catalogue level in
// the web build, the same level world as the native BM_WorldStep/<level>
// (bench/physics/level_world.cpp, built as the game builds it and settled
// for kSettleSteps steps). The page times the steps itself with
// performance.now:
//   sb_bench_levels()        the catalogue level names, JSON
//   sb_bench_open(name)      builds and settles the level's world; "" or why not
//   sb_bench_steps(n)        n fixed steps of the open world, each followed
//                            by the count of contacts, as BM_WorldStep does;
//                            returns the contacts found per step
//   sb_bench_close()         drops the world (and its WebGL context)
// One world at a time; a repetition opens a fresh one, as Google Benchmark
// builds a fresh world for each repetition of BM_WorldStep.

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "level_world.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "pile_scene.h"

namespace {

std::unique_ptr<sb::bench::LevelWorld> g_world;
std::string g_reply;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sb_bench_levels() {
  nlohmann::json names = nlohmann::json::array();
  for (const auto& file : sb::bench::CatalogueLevelFiles()) names.push_back(file.stem().string());
  g_reply = names.dump();
  return g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* sb_bench_open(const char* name) {
  g_world.reset();
  g_reply.clear();
  for (const auto& file : sb::bench::CatalogueLevelFiles()) {
    if (file.stem().string() != name) continue;
    g_world = std::make_unique<sb::bench::LevelWorld>(file);
    if (!g_world->error().empty()) {
      g_reply = g_world->error();
      g_world.reset();
      return g_reply.c_str();
    }
    g_world->Frames(sb::bench::kSettleSteps);
    return g_reply.c_str();
  }
  g_reply = std::string("no catalogue level named '") + name + "'";
  return g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE double sb_bench_steps(int n) {
  if (!g_world || n <= 0) return 0.0;
  sb::physics::PhysicsManager& manager = g_world->manager();
  size_t contacts = 0;
  for (int i = 0; i < n; ++i) {
    manager.FixedUpdate();
    for (const sb::physics::Blob* b : sb::physics::PhysicsManager::blobs) contacts += b->collisionConstraints.size();
    for (const sb::physics::Rigid* r : sb::physics::PhysicsManager::rigids) contacts += r->collisionConstraints.size();
  }
  return static_cast<double>(contacts) / n;
}

EMSCRIPTEN_KEEPALIVE void sb_bench_close() { g_world.reset(); }

}  // extern "C"

int main() { return 0; }
