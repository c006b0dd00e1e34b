#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/runtime.h"
#include "engine/platform/window.h"

namespace kage::test {

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

// Pixel (x, y) of a top-down RGBA picture `width` pixels wide.
inline Rgb PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const size_t k = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[k], rgba[k + 1], rgba[k + 2]};
}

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
