// Engine core: the cost of a frame with many behaviours and routines, and of
// building a scene from data.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {
namespace {

// The load both benchmarks share: each instance brings a per-frame rotation, a fixed-step counter
// and a running routine, so a frame pays for all three kinds of work.
class Spinner : public Behaviour {
 public:
  float speed = 30.0f;
  int ticks = 0;
  void Start() override { StartCoroutine(Pulse()); }
  void FixedUpdate() override { ++ticks; }
  void Update() override { transform()->Rotate(Vec3(0, speed * Time::deltaTime, 0)); }

 private:
  // Never returns; it sleeps between flips of the sign. At the default 30 degrees per second, each
  // half second turns about 15 degrees one way, then back.
  Routine Pulse() {
    for (;;) {
      co_await WaitForSeconds{0.5f};
      speed = -speed;
    }
  }
};

// The scene text in BM_BuildSceneFromText refers to this type and its field by these strings, so a
// rename has to be made in both places.
KAGE_REGISTER(Spinner, Behaviour) { t.Field("speed", &Spinner::speed); }

void BM_FrameWithBehaviours(benchmark::State& state) {
  Log::SetQuiet(true);
  // The clock is static and outlives a World, so each run starts it afresh.
  Time::Reset();
  World world;
  Scene* scene = world.sceneManager().activeScene();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    GameObject* root = scene->CreateObject("Object" + std::to_string(i));
    root->AddComponent<Spinner>();
    GameObject* child = scene->CreateObject("Child", root->transform());
    child->transform()->SetLocalPosition(Vec3(0, 1, 0));
  }
  std::vector<GameObject*> roots;
  for (Transform* t : scene->RootTransforms()) roots.push_back(t->gameObject());
  // Done ahead of the timed loop, so activation is not part of the frame figure.
  world.ActivateObjects(roots);
  // A fixed step keeps the simulated work independent of machine speed: a half-second wait spans
  // about 30 frames.
  for (auto _ : state) world.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(100)->Arg(1000)->Arg(5000);

void BM_BuildSceneFromText(benchmark::State& state) {
  Log::SetQuiet(true);
  const int n = static_cast<int>(state.range(0));
  std::string text = R"({"objects": [)";
  for (int i = 0; i < n; ++i) {
    // JSON allows no trailing comma, so the separator goes before every object but the first.
    if (i) text += ",";
    text += R"({"name": "O)" + std::to_string(i) + R"(", "position": [1, 2, 3], "rotation": [0, 45, 0],
      "components": [{"type": "Spinner", "speed": 12}], "children": [{"name": "C", "scale": [2, 2, 2]}]})";
  }
  text += "]}";
  for (auto _ : state) {
    std::string error;
    auto scene = SceneLoader::LoadSceneText(text, "bench.json", "Bench", 0, error);
    benchmark::DoNotOptimize(scene);
  }
  // Counts top-level objects only; each has one child, so 1000 items mean 2000 objects built.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildSceneFromText)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kage
