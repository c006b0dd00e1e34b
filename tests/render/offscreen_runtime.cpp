#include "offscreen_runtime.h"

#include "fixtures/test_world.h"

namespace kage::test {

OffscreenRuntime::OffscreenRuntime(int width, int height, uint64_t seed) {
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
