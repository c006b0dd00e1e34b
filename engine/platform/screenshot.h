#pragma once
// Screenshots: the window's current frame as a PNG (--screenshot, the
// automation driver's screenshot request).
#include <cstdint>
#include <string>
#include <vector>

namespace kage {

class Window;

class Screenshot {
 public:
  // Writes top-down RGBA rows as an opaque RGB PNG (alpha is dropped: the
  // framebuffer's alpha is whatever blending left there, not transparency).
  static bool WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height,
                       std::string& error);
  // Reads the window's back buffer (call before Swap) and writes it.
  static bool Save(Window& window, const std::string& file, std::string& error);
};

}  // namespace kage
