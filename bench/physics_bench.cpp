// Physics: one fixed step of a busy level, 50 capsule characters walking by
// root motion among 200 static boxes, through the engine and as a plain Bullet
// step of the same world. The engine-versus-raw ratio is the budget to watch.
// Also the step with one mannequin ragdoll: dormant, falling, and at rest, and
// a frame of one step with arrows and shurikens in flight.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "engine/anim/mannequin.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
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
#include "game/weapons/projectile.h"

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

// A world over the shipped assets with a square floor of the given side.
void BuildFloorWorld(std::unique_ptr<World>& world, std::unique_ptr<PhysicsSystem>& physics, float side) {
  Log::SetQuiet(true);
  Time::Reset();
  Assets::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path() / "assets");
  world = std::make_unique<World>();
  physics = std::make_unique<PhysicsSystem>(*world);
  GameObject* floor = world->sceneManager().activeScene()->CreateObject("Floor");
  floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->size = Vec3(side, 1, side);
  world->ActivateObjects({floor});
}

// A floor and one mannequin from the real template.
class RagdollScene {
 public:
  static constexpr int kDropSteps = 75;  // 1.5 s: the fall, the tumble and most of the settling

  bool Build() {
    BuildFloorWorld(world_, physics_, 40.0f);
    auto tmpl = Assets::Load<Template>("templates/mannequin.json");
    if (!tmpl) return false;
    figure_ = Instantiate(*tmpl, Vec3(0.0f), Quat(1, 0, 0, 0));
    mannequin_ = figure_->GetComponent<Mannequin>();
    std::vector<Transform*> open{figure_->transform()};
    while (!open.empty()) {
      Transform* t = open.back();
      open.pop_back();
      rest_.emplace_back(t, std::make_pair(t->localPosition(), t->localRotation()));
      for (Transform* c : t->children()) open.push_back(c);
    }
    return mannequin_ != nullptr;
  }

  // Stands the figure up again and lets it go, as the hero's ragdoll starts.
  void Drop() {
    mannequin_->SetRagdollActive(false);
    for (auto& [t, pose] : rest_) {
      t->SetLocalPosition(pose.first);
      t->SetLocalRotation(pose.second);
    }
    mannequin_->SetRagdollActive(true);
    for (Rigidbody* rb : mannequin_->RagdollBodies()) rb->SetVelocity(Vec3(0, -3, 2));
  }

  void Step() { physics_->FixedStep(kStep); }
  PhysicsSystem& physics() { return *physics_; }

 private:
  std::unique_ptr<World> world_;
  std::unique_ptr<PhysicsSystem> physics_;
  GameObject* figure_ = nullptr;
  Mannequin* mannequin_ = nullptr;
  std::vector<std::pair<Transform*, std::pair<Vec3, Quat>>> rest_;
};

// Arg 0: the ragdoll dormant (the floor's step: what every figure costs while
// alive); 1: falling, dropped again every kDropSteps (the restart is timed in,
// as it is part of the cost); 2: lying at rest, asleep.
void BM_PhysicsStepRagdoll(benchmark::State& state) {
  RagdollScene scene;
  if (!scene.Build()) return state.SkipWithError("templates/mannequin.json did not load");
  const int mode = static_cast<int>(state.range(0));
  if (mode == 2) {
    scene.Drop();
    for (int i = 0; i < 400; ++i) scene.Step();
  }
  int step = 0;
  for (auto _ : state) {
    if (mode == 1 && step++ % RagdollScene::kDropSteps == 0) scene.Drop();
    scene.Step();
  }
  state.counters["constraints"] = static_cast<double>(scene.physics().ConstraintCount());
}
BENCHMARK(BM_PhysicsStepRagdoll)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A ground plane and kVolleys arrows and as many shurikens from the real
// templates, each driven by its DestoryWeapon through the world's own frame
// (FixedUpdate, then the physics step). Every kRelaunchSteps the whole volley
// is put back on its line, undriven ones driven again, so most are in flight.
class VolleyScene {
 public:
  static constexpr int kVolleys = 30;
  static constexpr int kRelaunchSteps = 40;  // 0.8 s: most are still in the air

  ~VolleyScene() {
    if (world_) world_->RemoveSystem(physics_.get());
  }

  bool Build() {
    BuildFloorWorld(world_, physics_, 400.0f);
    world_->AddSystem(physics_.get());
    auto arrow = Assets::Load<Template>("templates/weapons/arrow.json");
    auto surriken = Assets::Load<Template>("templates/weapons/surriken.json");
    if (!arrow || !surriken) return false;
    for (int i = 0; i < kVolleys; ++i) {
      Spawn(*arrow, Vec3(-30.0f + 2.0f * static_cast<float>(i), 1.5f, 0.0f), math::Euler(-6.0f, 0.0f, 0.0f));
      // A shuriken flies along its -X: turned so that points down the same line.
      Spawn(*surriken, Vec3(-29.0f + 2.0f * static_cast<float>(i), 1.2f, 0.0f), math::Euler(0.0f, 90.0f, 6.0f));
    }
    Frame();  // Start: each sets its drive direction
    return true;
  }

  void Frame() {
    if (step_ > 0 && step_ % kRelaunchSteps == 0) Relaunch();
    world_->Frame(kStep);
    ++step_;
  }

  int Driven() const {
    int n = 0;
    for (const Flight& f : flights_) n += !f.weapon->isCollide;
    return n;
  }

 private:
  struct Flight {
    Rigidbody* body;
    DestoryWeapon* weapon;
    Vec3 position;
    Quat rotation;
  };

  void Spawn(const Template& t, const Vec3& p, const Quat& q) {
    GameObject* go = Instantiate(t, p, q);
    auto* weapon = go->GetComponent<DestoryWeapon>();
    weapon->DestroyTime = 1e9f;  // the bench keeps them
    flights_.push_back({go->GetComponent<Rigidbody>(), weapon, p, q});
  }

  void Relaunch() {
    for (Flight& f : flights_) {
      f.body->SetPosition(f.position);
      f.body->SetRotation(f.rotation);
      f.body->SetVelocity(Vec3(0.0f));
      f.body->SetAngularVelocity(Vec3(0.0f));
      f.weapon->isCollide = false;
    }
  }

  std::unique_ptr<World> world_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::vector<Flight> flights_;
  int step_ = 0;
};

void BM_PhysicsStepProjectiles(benchmark::State& state) {
  VolleyScene scene;
  if (!scene.Build()) return state.SkipWithError("the projectile templates did not load");
  int driven = 0;
  for (auto _ : state) {
    scene.Frame();
    driven += scene.Driven();
  }
  state.counters["driven"] = static_cast<double>(driven) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsStepProjectiles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kage
