// Navigation: building the mesh of a large level, and one frame of agents on it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/navigation_system.h"

namespace kage {
namespace {

constexpr float kHalfLevel = 100.0f;  // a 200 m x 200 m level
constexpr float kFrame = 1.0f / 60.0f;

// The floor and 200 boxes of 1..5 m, some low enough to climb onto, at seeded random places and turns.
NavMeshBuilder BigLevel() {
  NavMeshBuilder b;
  b.AddBox(Vec3(0, -0.5f, 0), Vec3(kHalfLevel, 0.5f, kHalfLevel));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(-kHalfLevel + 5, kHalfLevel - 5), size(0.5f, 2.5f), height(0.3f, 3.0f),
      yaw(0.0f, 360.0f);
  for (int k = 0; k < 200; ++k) {
    const float h = height(rng);
    b.AddBox(Vec3(place(rng), h * 0.5f, place(rng)), Vec3(size(rng), h * 0.5f, size(rng)), math::Euler(0, yaw(rng), 0));
  }
  return b;
}

// Arg: build threads (0: one per core, at most 8).
void BM_NavMeshBuild200m200Boxes(benchmark::State& state) {
  const NavMeshBuilder level = BigLevel();
  NavMeshBuildSettings settings;
  settings.threads = static_cast<int>(state.range(0));
  int polys = 0;
  for (auto _ : state) {
    auto mesh = level.Build(settings);
    if (!mesh) state.SkipWithError("build failed");
    polys = mesh ? mesh->polygonCount() : 0;
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["polys"] = polys;
  state.counters["triangles"] = static_cast<double>(level.triangleCount());
}
BENCHMARK(BM_NavMeshBuild200m200Boxes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A world with the big level's mesh and n agents spread over it.
struct AgentField {
  explicit AgentField(int n) : rng(11) {
    Log::SetQuiet(true);
    nav.SetNavMesh(BigLevel().Build());
    Scene* scene = world.sceneManager().activeScene();
    std::vector<GameObject*> roots;
    for (int k = 0; k < n; ++k) {
      GameObject* go = scene->CreateObject("Agent" + std::to_string(k));
      NavMeshHit hit;
      while (!nav.navMesh()->SamplePosition(RandomPoint(), 1.0f, hit)) {
      }
      go->transform()->SetPosition(hit.position);
      agents.push_back(go->AddComponent<NavMeshAgent>());
      roots.push_back(go);
    }
    world.ActivateObjects(roots);
    for (NavMeshAgent* a : agents) Retarget(*a);
  }

  Vec3 RandomPoint() {
    std::uniform_real_distribution<float> place(-kHalfLevel + 2, kHalfLevel - 2);
    return Vec3(place(rng), 0.0f, place(rng));
  }
  void Retarget(NavMeshAgent& a) {
    while (!a.SetDestination(RandomPoint())) {
    }
  }

  World world;
  NavigationSystem nav;
  std::mt19937 rng;
  std::vector<NavMeshAgent*> agents;
};

// Agents walking long paths; one that arrives gets a new destination outside the timing.
void BM_AgentsFrame(benchmark::State& state) {
  AgentField field(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    field.nav.Animate(kFrame);
    for (NavMeshAgent* a : field.agents)
      if (a->remainingDistance() <= 0.1f) {
        state.PauseTiming();
        field.Retarget(*a);
        state.ResumeTiming();
      }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AgentsFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

// Chasing: every agent is sent after a moving target each frame, so it plans a new path every frame.
void BM_AgentsChaseFrame(benchmark::State& state) {
  AgentField field(static_cast<int>(state.range(0)));
  float t = 0.0f;
  for (auto _ : state) {
    t += kFrame;
    const Vec3 target(30.0f * std::cos(t * 0.2f), 0.0f, 30.0f * std::sin(t * 0.2f));
    for (NavMeshAgent* a : field.agents) a->SetDestination(target);
    field.nav.Animate(kFrame);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AgentsChaseFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
