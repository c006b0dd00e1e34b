#include "offscreen_runtime.h"

#include <cstdlib>

#include "fixtures/test_world.h"

namespace kage::test {

OffscreenRuntime::OffscreenRuntime(int width, int height, uint64_t seed) {
  // Mesa's shader cache writes from its own thread, which can still be busy
  // at exit, where LeakSanitizer's stop-the-world then crashes.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  WindowOptions wo;
  wo.offscreen = true;
  wo.width = width;
  wo.height = height;
  window = Window::Create(wo, error);
  if (!window) return;
  RuntimeOptions options;
  options.headless = false;
  options.offscreen = true;
  options.seed = seed;
  options.assetRoot = TestWorld::SourceDir() + "/assets";
  runtime = std::make_unique<Runtime>(options);
}

OffscreenRuntime::~OffscreenRuntime() {
  runtime.reset();
  window.reset();
}

}  // namespace kage::test
