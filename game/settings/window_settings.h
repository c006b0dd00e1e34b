#pragma once
// Puts the player's window settings (full screen, vertical sync) on the live
// window and pauses play when it loses focus. Each is applied when its own
// setting changes, so --fullscreen stands until the player picks again. F11
// switches the screen mode and keeps it as the setting, so the panel and the
// next start agree with it.
#include <cstdint>

namespace kage {

class Window;

class WindowSettings {
 public:
  // window null: nothing to apply (headless, offscreen). startFullscreen: --fullscreen.
  WindowSettings(Window* window, bool startFullscreen);
  ~WindowSettings();
  WindowSettings(const WindowSettings&) = delete;
  WindowSettings& operator=(const WindowSettings&) = delete;

  // Once a frame.
  void Apply();
  // F11: the other screen mode, stored at once.
  void ToggleFullscreen();

 private:
  void SetFullscreen(bool on);

  Window* window_;
  uint64_t revision_ = 0;
  int fullscreen_ = -1;    // the setting last put on the window
  bool windowFullscreen_;  // what the window was last asked to be
  int vsync_ = -1;
};

}  // namespace kage
