#include "engine/render/render_bench.h"

#include <epoxy/gl.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/automation/automation_driver.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/render/render_scale.h"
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
  return env && *env ? std::string(env) + " (LP_NUM_THREADS)" : "one per usable processor (LP_NUM_THREADS unset)";
}

// A bench script: requests played before measuring, and the requests that
// carry "measure": N frames, handed on in turn during the measurement (each
// followed by its N frames, the list round again until the frames are done).
struct Script {
  std::vector<std::string> setup;
  std::vector<std::pair<std::string, int>> during;
};

bool ReadScript(const std::filesystem::path& file, Script& script) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "render bench: cannot read %s\n", file.string().c_str());
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto request = nlohmann::json::parse(line, nullptr, false);
    const auto measure = request.is_object() ? request.find("measure") : request.end();
    if (measure == request.end()) {
      script.setup.push_back(line);
    } else if (measure->is_number_integer() && measure->get<int64_t>() > 0 && measure->get<int64_t>() < 1000000) {
      script.during.emplace_back(line, measure->get<int>());
    } else {
      std::fprintf(stderr, "render bench: %s:%d: \"measure\" must be a count of frames\n", file.string().c_str(),
                   number);
      return false;
    }
  }
  return true;
}

// Answers one request; false (and why on standard error) when it failed.
bool Play(AutomationDriver& driver, const std::string& request) {
  const auto answer = nlohmann::json::parse(driver.Handle(request), nullptr, false);
  if (answer.is_object() && answer.value("ok", false)) return true;
  std::fprintf(stderr, "render bench: %s: %s\n", request.c_str(), answer.dump().c_str());
  return false;
}

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The budget the automatic render scale holds frames to in the bench: the
// median budget with room for the spread of a busy machine.
constexpr float kAutoBudgetMs = 7.5f;
constexpr int kAutoSettleFrames = 300;  // the automatic scale finds its step

struct Figures {
  RenderBenchResult result;
  double mainCpu = 0, allCpu = 0;
  // Frames that redrew the shadow map against the others: what the redraw costs.
  int shadowFrames = 0;
  double shadowMedianMs = 0, otherMedianMs = 0;
  RenderSystem::Timings mean;
  float minScale = 1, maxScale = 0;
};

// Times `frames` calls of `frame`; false when one failed.
bool Measure(RenderSystem& renderer, int frames, const std::function<bool()>& frame, Figures& f) {
  std::vector<double> ms, mainCpu, allCpu, shadowMs, otherMs;
  ms.reserve(static_cast<size_t>(std::max(frames, 1)));
  mainCpu.reserve(ms.capacity());
  allCpu.reserve(ms.capacity());
  for (int k = 0; k < frames; ++k) {
    const double mainStart = CpuMs(CLOCK_THREAD_CPUTIME_ID), allStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    if (!frame()) return false;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    mainCpu.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart);
    allCpu.push_back(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - allStart);
    (renderer.sceneStats().shadowDrawn ? shadowMs : otherMs).push_back(ms.back());
    f.mean.scene += renderer.timings().scene;
    f.mean.effects += renderer.timings().effects;
    f.mean.ui += renderer.timings().ui;
    f.minScale = std::min(f.minScale, renderer.renderScale());
    f.maxScale = std::max(f.maxScale, renderer.renderScale());
  }
  const double n = std::max(frames, 1);
  f.mean.scene /= n;
  f.mean.effects /= n;
  f.mean.ui /= n;
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  RenderBenchResult& r = f.result;
  r.frames = static_cast<int>(ms.size());
  r.medianMs = median(ms);
  f.mainCpu = median(mainCpu);
  f.allCpu = median(allCpu);
  f.shadowFrames = static_cast<int>(shadowMs.size());
  f.shadowMedianMs = median(shadowMs);
  f.otherMedianMs = median(otherMs);
  if (!ms.empty()) {
    r.p99Ms = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.99))];
    r.worstMs = ms.back();
  }
  return true;
}

void Print(const char* label, const Figures& f, const RenderSystem& renderer) {
  const RenderBenchResult& r = f.result;
  if (f.minScale == f.maxScale)
    std::printf("  %s, the scene at %.0f %%:\n", label, f.minScale * 100.0f);
  else
    std::printf("  %s, the scene at %.0f to %.0f %%:\n", label, f.minScale * 100.0f, f.maxScale * 100.0f);
  std::printf("    frame time: median %.2f ms, p99 %.2f ms, worst %.2f ms (budget: median < 8, p99 < 16.7)\n",
              r.medianMs, r.p99Ms, r.worstMs);
  // CPU time per frame, which a busy machine does not inflate the way it
  // does wall time: the main thread (simulation, culling, GL calls and, on
  // llvmpipe, vertex work and binning) and all threads (rasterisers too).
  std::printf("    CPU per frame: main thread median %.2f ms, all threads median %.2f ms\n", f.mainCpu, f.allCpu);
  if (f.shadowFrames > 0)
    std::printf("    frames that redrew the shadow map: %d, median %.2f ms (the others %.2f ms)\n", f.shadowFrames,
                f.shadowMedianMs, f.otherMedianMs);
  std::printf("    issuing per frame (mean): scene %.2f ms, effects %.2f ms, UI %.2f ms in %d draws\n", f.mean.scene,
              f.mean.effects, f.mean.ui, renderer.uiDrawCalls());
  std::printf("    %s\n", r.medianMs < 8.0 && r.p99Ms < 16.7 ? "within budget" : "OVER BUDGET");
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
  Script script;
  AutomationDriver driver(rt);
  if (scripted && !ReadScript(options.script, script)) return 1;
  for (const std::string& request : script.setup)
    if (!Play(driver, request)) return 1;
  const std::string name = scripted ? options.script.stem().string() : options.scene;

  size_t next = 0;
  int left = 0;  // frames until the next request of the measured part
  auto frame = [&] {
    if (!script.during.empty() && left == 0) {
      const auto& [request, frames] = script.during[next];
      next = (next + 1) % script.during.size();
      left = frames;
      if (!Play(driver, request)) return false;
    }
    if (left > 0) --left;
    rt.Frame(Runtime::kHeadlessFrame);
    if (options.present) options.present();
    glFinish();
    return true;
  };
  // Full size first, whatever the window would pick, then as played when the setting is auto.
  const RenderScaleSetting setting = LoadRenderScaleSetting(rt.options().assetRoot / "settings" / "render.json");
  renderer->SetRenderScale({false, setting.automatic ? 1.0f : setting.scale});
  for (int k = 0; k < options.warmupFrames; ++k)
    if (!frame()) return 1;
  if (!renderer->ok()) {
    std::fprintf(stderr, "render bench: %s\n", renderer->error().c_str());
    return 1;
  }

  std::printf("render bench: %s at %dx%d, %d frames on %s\n", name.c_str(), renderer->width(), renderer->height(),
              options.frames, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("  usable processors: %d of %u, rasteriser threads: %s\n", UsableCpus(),
              std::thread::hardware_concurrency(), RasteriserThreads().c_str());
  const SceneStats& s = renderer->sceneStats();
  std::printf("  primitives %d, drawn %d, shadow casters %d, draw batches %d, triangles %d, particles %d\n",
              s.renderers, s.drawn, s.shadowCasters, s.batches, s.triangles, renderer->particlesDrawn());
  Figures fixed;
  if (!Measure(*renderer, options.frames, frame, fixed)) return 1;
  Print(setting.automatic ? "full size" : "render scale from the settings", fixed, *renderer);
  RenderBenchResult r = fixed.result;
  if (setting.automatic) {
    renderer->SetRenderScale(setting, kAutoBudgetMs, false);
    for (int k = 0; k < kAutoSettleFrames; ++k)
      if (!frame()) return 1;
    Figures played;
    if (!Measure(*renderer, options.frames, frame, played)) return 1;
    char label[64];
    std::snprintf(label, sizeof label, "render scale auto (held to %.1f ms)", kAutoBudgetMs);
    Print(label, played, *renderer);
    r = played.result;
  }
  if (result) *result = r;
  return 0;
}

}  // namespace kage
