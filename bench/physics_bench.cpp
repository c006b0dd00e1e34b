// Physics: one fixed step of a busy level, 50 capsule characters walking by
// root motion among 200 static boxes, through the engine and as a plain Bullet
// step of the same world. The engine-versus-raw ratio is the budget to watch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/reference_world.h"
#include "engine/physics/rigidbody.h"

namespace kage {
namespace {

constexpr float kStep = 0.02f;
constexpr int kCharacters = 50;
constexpr int kBoxes = 200;
constexpr float kWalkSpeed = 1.4f;

class Level {
 public:
  Level() {
    Log::SetQuiet(true);
    Time::Reset();
    world_ = std::make_unique<World>();
    physics_ = std::make_unique<PhysicsSystem>(*world_);
    Scene* scene = world_->sceneManager().activeScene();
    std::vector<GameObject*> roots;
    auto box = [&](Vec3 position, Vec3 size) {
      GameObject* go = scene->CreateObject("Box");
      go->transform()->SetPosition(position);
      go->AddComponent<BoxCollider>()->size = size;
      roots.push_back(go);
    };
    box(Vec3(0, -0.5f, 0), Vec3(120, 1, 120));
    for (int i = 1; i < kBoxes; ++i)  // the floor is box 0
      box(Vec3(-38.0f + 4.0f * static_cast<float>(i % 20), 1.0f, -18.0f + 4.0f * static_cast<float>(i / 20)),
          Vec3(1.0f, 2.0f, 1.0f + 0.1f * static_cast<float>(i % 3)));
    for (int i = 0; i < kCharacters; ++i) {
      GameObject* go = scene->CreateObject("Character");
      go->transform()->SetPosition(
          Vec3(-36.0f + 8.0f * static_cast<float>(i % 10), 0.0f, -16.0f + 8.0f * static_cast<float>(i / 10)));
      auto* capsule = go->AddComponent<CapsuleCollider>();
      capsule->radius = 0.3f;
      capsule->height = 1.8f;
      capsule->center = Vec3(0, 0.9f, 0);
      auto* rb = go->AddComponent<Rigidbody>();
      rb->mass = 3.0f;
      rb->freezeRotation = true;
      characters_.push_back(rb);
      roots.push_back(go);
    }
    world_->ActivateObjects(roots);
    // Settle on the floor so both worlds start from the same standing pose.
    for (int i = 0; i < 25; ++i) physics_->FixedStep(kStep);
  }

  // Each character walks a slow circle of its own.
  Vec3 Heading(int character) const {
    const float a = 0.4f * static_cast<float>(step_) * kStep + 0.7f * static_cast<float>(character);
    return Vec3(std::cos(a), 0.0f, std::sin(a));
  }

  void EngineStep() {
    for (int i = 0; i < kCharacters; ++i) {
      Rigidbody* rb = characters_[static_cast<size_t>(i)];
      rb->MovePosition(rb->position() + Heading(i) * (kWalkSpeed * kStep));
    }
    physics_->FixedStep(kStep);
    ++step_;
  }

  // The hand-written equivalent: the walk set as horizontal velocity, gravity left to Bullet.
  void RawStep(ReferenceWorld& raw) {
    for (size_t i = 0; i < raw.BodyCount(); ++i) {
      const Vec3 walk = Heading(static_cast<int>(i)) * kWalkSpeed;
      raw.SetVelocity(i, Vec3(walk.x, raw.Velocity(i).y, walk.z));
    }
    raw.Step(kStep);
    ++step_;
  }

  PhysicsSystem& physics() { return *physics_; }

 private:
  std::unique_ptr<World> world_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::vector<Rigidbody*> characters_;
  int step_ = 0;
};

void BM_PhysicsStepEngine(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.EngineStep();
}
BENCHMARK(BM_PhysicsStepEngine)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepRawBullet(benchmark::State& state) {
  Level level;
  ReferenceWorld raw(level.physics());
  for (auto _ : state) level.RawStep(raw);
}
BENCHMARK(BM_PhysicsStepRawBullet)->Unit(benchmark::kMicrosecond);

// Both in one run, step for step, so the ratio is measured under the same conditions.
void BM_PhysicsStepEngineVsRaw(benchmark::State& state) {
  Level engine;
  Level bullet;
  ReferenceWorld raw(bullet.physics());
  double engineSeconds = 0.0, rawSeconds = 0.0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine.EngineStep();
    const auto t1 = Clock::now();
    bullet.RawStep(raw);
    const auto t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engineSeconds / n * 1e6;
  state.counters["raw_us"] = rawSeconds / n * 1e6;
  state.counters["ratio"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
}
BENCHMARK(BM_PhysicsStepEngineVsRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
