#pragma once
#include <memory>
#include <string>

#include "engine/platform/runtime.h"
#include "engine/platform/window.h"

namespace kage::test {

// An offscreen window and a rendering runtime on the repository's assets.
struct OffscreenRuntime {
  OffscreenRuntime(int width, int height, uint64_t seed = 1);
  // The runtime goes first: the renderer frees its GL objects while the context lives.
  ~OffscreenRuntime();
  bool ok() const { return window && runtime; }

  std::string error;
  std::unique_ptr<Window> window;
  std::unique_ptr<Runtime> runtime;
};

}  // namespace kage::test
