/*
 * Turns a frame's RGBA pixels into an RGB PNG on disk: Save fetches them from the window and
 * passes them to WritePng, and a failure in either step returns false with a message in error.
 */
#include "engine/platform/screenshot.h"

#include <stb_image_write.h>

#include "engine/platform/window.h"

namespace kage {

bool Screenshot::WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height,
                          std::string& error) {
  // The byte count must match exactly: a 2 by 2 picture needs 16. Widening to size_t before
  // multiplying keeps the product from overflowing int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "screenshot: no picture to write";
    return false;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3)) {
    error = "screenshot: cannot write " + file;
    return false;
  }
  return true;
}

bool Screenshot::Save(Window& window, const std::string& file, std::string& error) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!window.ReadPixels(rgba, w, h)) {
    error = "screenshot: cannot read the framebuffer";
    return false;
  }
  return WritePng(file, rgba, w, h, error);
}

}  // namespace kage
