#pragma once
// Puts the player's window settings (full screen, vertical sync) on the live
// window and pauses play when it loses focus. Each is applied when its own
// setting changes, so F11 or --fullscreen stand until the player picks again.
#include <cstdint>

namespace kage {

class Window;

class WindowSettings {
 public:
  // window null: nothing to apply (headless, offscreen). startFullscreen: --fullscreen.
  WindowSettings(Window* window, bool startFullscreen);
  // Once a frame.
  void Apply();

 private:
  Window* window_;
  uint64_t revision_ = 0;
  int fullscreen_ = -1;
  int vsync_ = -1;
};

}  // namespace kage
