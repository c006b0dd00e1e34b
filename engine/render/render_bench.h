#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace kage {

class Runtime;

struct RenderBenchOptions {
  std::string scene = "RenderDemo";
  int warmupFrames = 30;  // shader compiles and first uploads stay out of the figures
  int frames = 600;
  std::function<void()> present;  // e.g. the window's swap; null offscreen
  // Automation requests played first, from the build list's start scene (to
  // reach a level in play, say); the frames are then measured wherever they
  // left the game, with any held stick still held. Empty: `scene` alone.
  std::filesystem::path script;
};

struct RenderBenchResult {
  int frames = 0;
  double medianMs = 0;
  double p99Ms = 0;
  double worstMs = 0;
};

// Renders a scene for a number of frames into the current GL context and
// prints the frame-time distribution: wall time of one whole frame
// (simulation, rendering, glFinish). The runtime must have a renderer.
// Returns 0 when it ran, 1 when it could not (no renderer, no scene, a
// request of the script failed).
int RunRenderBench(Runtime& rt, const RenderBenchOptions& options = {}, RenderBenchResult* result = nullptr);

}  // namespace kage
