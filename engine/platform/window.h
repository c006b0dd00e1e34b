#pragma once
// The game's one window: an SDL2 window with an OpenGL 3.3 core context
// (through libepoxy), or the same context on SDL's offscreen driver (Mesa EGL)
// when there is no display. The renderer draws into whatever framebuffer 0 is.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"

union SDL_Event;
struct SDL_Window;

namespace kage {

struct WindowOptions {
  std::string title = "Kage";
  int width = 1280;
  int height = 720;
  bool offscreen = false;  // SDL's offscreen video driver: no display needed
  bool fullscreen = false;
  bool vsync = true;  // ignored offscreen
};

class Window {
 public:
  // Null, with the reason in error, when no window or no GL 3.3 core context
  // can be had. A windowed request on a machine without a display fails too
  // (SDL would quietly fall back to its offscreen driver).
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The live window, or null (headless).
  static Window* Current();

  // Drawable size in pixels (what glViewport wants); may differ from the window's points on HiDPI.
  int width() const { return width_; }
  int height() const { return height_; }
  // Size in window points (what SDL's mouse coordinates are in).
  int pointWidth() const { return pointWidth_; }
  int pointHeight() const { return pointHeight_; }
  bool offscreen() const { return options_.offscreen; }
  const std::string& glRenderer() const { return glRenderer_; }

  void MakeCurrent();
  void Swap();
  // Fills framebuffer 0 with one colour (the frame before any renderer draws).
  void Clear(const Color& color);

  // Waits for the display's refresh on swap (adaptive where the driver can).
  void SetVsync(bool on);
  bool vsync() const { return vsync_; }
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }
  // Hides the cursor and reports relative motion only (mouse look in play).
  void SetMouseCaptured(bool on);
  bool mouseCaptured() const;
  // Where the mouse rests, in drawable pixels; none while it is off the
  // window, captured, or a touch came after it (touches do not hover).
  std::optional<Vec2> MousePoint() const;
  // A replay gives the point it recorded instead; from then on the real mouse is not read.
  void SetReplayedMousePoint(std::optional<Vec2> point) { replayedPoint_ = point; }

  // Framebuffer 0's back buffer as top-down RGBA rows. Call before Swap:
  // after a swap the back buffer's contents are undefined.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h);

  // Pause-on-focus-loss hook: called when keyboard focus comes or goes.
  bool focused() const { return focused_; }
  std::function<void(bool focused)> onFocusChanged;
  // Called with the new drawable size.
  std::function<void(int w, int h)> onResized;
  // F11 pressed: whoever keeps the screen-mode setting decides; unset, the window toggles itself.
  std::function<void()> onFullscreenKey;
  bool closeRequested() const { return closeRequested_; }
  bool minimized() const { return minimized_; }

  // Window events (resize, focus, close, F11). True when the event was
  // consumed here and is no input for the game. Mouse and finger events are
  // only watched (MousePoint), never consumed.
  bool HandleEvent(const SDL_Event& e);

  SDL_Window* sdlWindow() const { return window_; }

 private:
  explicit Window(const WindowOptions& options) : options_(options) {}
  bool Open(std::string& error);
  void UpdateSize();
  void RefreshSize();  // UpdateSize, then onResized when the size moved
  void SetFocused(bool on);
  void WatchPointer(const SDL_Event& e);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  int pointWidth_ = 0, pointHeight_ = 0;
  std::optional<std::optional<Vec2>> replayedPoint_;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool focused_ = true;
  bool minimized_ = false;
  bool closeRequested_ = false;
  bool mouseOver_ = false;
  Vec2 mouse_{0.0f};
  std::string glRenderer_;
};

}  // namespace kage
