#include "engine/render/render_bench.h"

#include <epoxy/gl.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/automation/automation_driver.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/render/render_system.h"

namespace kage {
namespace {
// Processors this process may run on (taskset narrows them; the machine's
// count would overstate what a pinned run has).
int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// llvmpipe's rasteriser threads: LP_NUM_THREADS, else one per processor it sees.
std::string RasteriserThreads() {
  const char* env = std::getenv("LP_NUM_THREADS");
  return env && *env ? std::string(env) + " (LP_NUM_THREADS)" : "default";
}

// Plays the script's requests; false (and why on standard error) at the first that fails.
bool PlayScript(Runtime& rt, const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "render bench: cannot read %s\n", file.string().c_str());
    return false;
  }
  AutomationDriver driver(rt);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string answer = driver.Handle(line);
    const auto parsed = nlohmann::json::parse(answer, nullptr, false);
    if (!parsed.is_object() || !parsed.value("ok", false)) {
      std::fprintf(stderr, "render bench: %s:%d: %s\n", file.string().c_str(), number, answer.c_str());
      return false;
    }
  }
  return true;
}

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
}  // namespace

int RunRenderBench(Runtime& rt, const RenderBenchOptions& options, RenderBenchResult* result) {
  RenderSystem* renderer = RenderSystem::Current();
  if (!renderer) {
    std::fprintf(stderr, "render bench: no renderer (headless?)\n");
    return 1;
  }
  SceneManager& scenes = rt.world().sceneManager();
  const bool scripted = !options.script.empty();
  const std::string start = scripted && !scenes.buildList().empty() ? scenes.buildList().front() : options.scene;
  // The demo need not be in the game's build list.
  if (scenes.BuildIndexOf(start) < 0) scenes.RegisterScene(start, SceneLoader::FileBuilder());
  if (!scenes.LoadSceneNow(start)) {
    std::fprintf(stderr, "render bench: cannot load scene %s\n", start.c_str());
    return 1;
  }
  if (scripted && !PlayScript(rt, options.script)) return 1;
  const std::string name = scripted ? options.script.stem().string() : options.scene;
  auto frame = [&] {
    rt.Frame(Runtime::kHeadlessFrame);
    if (options.present) options.present();
    glFinish();
  };
  for (int k = 0; k < options.warmupFrames; ++k) frame();
  if (!renderer->ok()) {
    std::fprintf(stderr, "render bench: %s\n", renderer->error().c_str());
    return 1;
  }

  RenderSystem::Timings sum;
  std::vector<double> ms, mainCpu, allCpu;
  ms.reserve(static_cast<size_t>(std::max(options.frames, 1)));
  mainCpu.reserve(ms.capacity());
  allCpu.reserve(ms.capacity());
  for (int k = 0; k < options.frames; ++k) {
    const double mainStart = CpuMs(CLOCK_THREAD_CPUTIME_ID), allStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    mainCpu.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart);
    allCpu.push_back(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - allStart);
    sum.scene += renderer->timings().scene;
    sum.effects += renderer->timings().effects;
    sum.ui += renderer->timings().ui;
  }
  std::sort(ms.begin(), ms.end());
  std::sort(mainCpu.begin(), mainCpu.end());
  std::sort(allCpu.begin(), allCpu.end());
  RenderBenchResult r;
  r.frames = static_cast<int>(ms.size());
  if (!ms.empty()) {
    r.medianMs = ms[ms.size() / 2];
    r.p99Ms = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.99))];
    r.worstMs = ms.back();
  }
  const SceneStats& s = renderer->sceneStats();
  std::printf("render bench: %s at %dx%d, %d frames on %s\n", name.c_str(), renderer->width(), renderer->height(),
              r.frames, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("  usable processors: %d of %u, rasteriser threads: %s\n", UsableCpus(),
              std::thread::hardware_concurrency(), RasteriserThreads().c_str());
  std::printf("  primitives %d, drawn %d, shadow casters %d, draw batches %d, triangles %d, particles %d\n",
              s.renderers, s.drawn, s.shadowCasters, s.batches, s.triangles, renderer->particlesDrawn());
  std::printf("  frame time: median %.2f ms, p99 %.2f ms, worst %.2f ms (budget: median < 8, p99 < 16.7)\n", r.medianMs,
              r.p99Ms, r.worstMs);
  // CPU time per frame, which a busy machine does not inflate the way it
  // does wall time: the main thread (simulation, culling, GL calls and, on
  // llvmpipe, vertex work and binning) and all threads (rasterisers too).
  auto median = [](const std::vector<double>& v) { return v.empty() ? 0.0 : v[v.size() / 2]; };
  std::printf("  CPU per frame: main thread median %.2f ms, all threads median %.2f ms\n", median(mainCpu),
              median(allCpu));
  const double n = std::max(r.frames, 1);
  std::printf("  issuing per frame (mean): scene %.2f ms, effects %.2f ms, UI %.2f ms in %d draws\n", sum.scene / n,
              sum.effects / n, sum.ui / n, renderer->uiDrawCalls());
  std::printf("  %s\n", r.medianMs < 8.0 && r.p99Ms < 16.7 ? "within budget" : "OVER BUDGET");
  if (result) *result = r;
  return 0;
}

}  // namespace kage
