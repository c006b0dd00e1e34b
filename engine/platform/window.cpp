/*
 * Opens the process's one window through SDL, on a display or offscreen, with an OpenGL 3.3 core
 * context, and keeps track of its size, focus and pointer. Create runs Open, which starts the
 * right SDL driver, makes window and context, and publishes the window in gWindow only when all of
 * it worked. After that, SDL events enter through HandleEvent, which updates the state and calls
 * the owner's callbacks. Sizes are held twice, in pixels for GL and in the window system's points,
 * and mouse positions are converted from points to pixels.
 */
#include "engine/platform/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace kage {
namespace {

// Not an owner: set at the end of a successful Open and cleared by that window's destructor.
Window* gWindow = nullptr;

// SDL video and the GL library stay up for the rest of the process once
// started: Mesa leaves allocations behind when it is unloaded, and a later
// window (tests) opens faster. Only a change of driver restarts them.
enum class VideoKind { None, Display, Offscreen };
// The kind of driver running now; None also after a failed start, so the next call tries again.
VideoKind gVideo = VideoKind::None;

bool StartVideo(bool offscreen, std::string& error) {
  const VideoKind want = offscreen ? VideoKind::Offscreen : VideoKind::Display;
  if (gVideo == want) return true;
  // Reached when a display is wanted but the offscreen driver is running.
  if (gVideo == VideoKind::Offscreen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return false;  // a restart would find only the offscreen driver again
  }
  if (gVideo != VideoKind::None) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Reset before the steps that can fail; gVideo takes the new kind only once both SDL video and
  // the GL library are up.
  gVideo = VideoKind::None;
  // Hints only count when video starts. Offscreen runs are batch jobs that
  // poll no events, so Ctrl-C must end them as usual instead of queueing a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, offscreen ? "1" : "0");
  if (offscreen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    error = std::string("cannot load OpenGL: ") + SDL_GetError();
    // Undoes the start above, so that SDL's state agrees with gVideo being None.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  gVideo = want;
  return true;
}

bool IsDisplaylessDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

}  // namespace

// When Open fails partway, the unique_ptr destroys the window, and the destructor frees just the
// parts that were made.
std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
  std::unique_ptr<Window> w(new Window(options));
  if (!w->Open(error)) return nullptr;
  return w;
}

bool Window::Open(std::string& error) {
  if (gWindow) {
    error = "a window is already open";
    return false;
  }
  if (!StartVideo(options_.offscreen, error)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Without a reachable display SDL may settle on such a driver by itself. That would open an
  // invisible window, so it counts as a failure unless offscreen was asked for.
  if (!options_.offscreen && IsDisplaylessDriver(driver)) {
    error = "no display (SDL found only its offscreen driver)";
    return false;
  }

  // Attributes are global to SDL and are read when the window and context are created. They must
  // be set before SDL_CreateWindow, and the reset drops whatever an earlier window left.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // Nothing draws with stencil, and on llvmpipe a depth-only clear of a
  // depth-stencil buffer takes a slow masked path: ask for none.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen && !options_.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("cannot create an OpenGL 3.3 core context (driver ") + (driver ? driver : "?") +
            "): " + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // epoxy reports major * 10 + minor, so 3.3 is 33 and a 2.1 driver is reported as "2.1". It asks
  // the current context, so MakeCurrent has to come first.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 core is needed, the driver gives " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  // SetVsync does nothing offscreen, so the swap interval is turned off here.
  if (options_.offscreen) SDL_GL_SetSwapInterval(0);
  SetVsync(options_.vsync);

  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  glRenderer_ = renderer ? renderer : "";
  // Taken from the window itself, not from the option, so it holds what SDL really gave.
  fullscreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  UpdateSize();
  int stencil = 0;
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  if (stencil > 0) Log::Info("window: the driver gave a {}-bit stencil buffer nobody asked for", stencil);
  Log::Info("window {}x{} on {} ({}; OpenGL {})", width_, height_, driver ? driver : "?", glRenderer_,
            version ? version : "?");
  // Last step: a window that failed to open is never visible through Current and does not block
  // the next attempt.
  gWindow = this;
  return true;
}

// The gWindow check matters because a window refused by Open is destroyed while another is still
// the current one. The context goes before the window it was made for.
Window::~Window() {
  if (gWindow == this) gWindow = nullptr;
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

Window* Window::Current() { return gWindow; }

// Drawable size is in pixels, window size in points. On a display scaled by two, a window of
// 800x600 points has 1600x1200 pixels.
void Window::UpdateSize() {
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  SDL_GetWindowSize(window_, &pointWidth_, &pointHeight_);
}

// Compares pixel sizes before calling onResized, so several SDL events for one change cause one
// call.
void Window::RefreshSize() {
  const int oldW = width_, oldH = height_;
  UpdateSize();
  if ((width_ != oldW || height_ != oldH) && onResized) onResized(width_, height_);
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

// Clears the window's own framebuffer whatever is bound, then puts the caller's draw framebuffer
// back. The viewport is not restored: it stays at the window's full size.
void Window::Clear(const Color& color) {
  GLint drawFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
}

void Window::SetVsync(bool on) {
  if (options_.offscreen) return;
  // Tries adaptive sync (-1) first, then plain vsync (1). If the driver refuses both, on turns
  // false and vsync_ records that it is off.
  if (on && SDL_GL_SetSwapInterval(-1) != 0) on = SDL_GL_SetSwapInterval(1) == 0;
  if (!on) SDL_GL_SetSwapInterval(0);
  vsync_ = on;
}

// A refusal by SDL leaves fullscreen_ as it was. On success the size is read at once, so onResized
// may run inside this call.
void Window::SetFullscreen(bool on) {
  if (options_.offscreen || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning("fullscreen: {}", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  RefreshSize();
}

void Window::SetMouseCaptured(bool on) {
  if (options_.offscreen) return;
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

bool Window::mouseCaptured() const { return !options_.offscreen && SDL_GetRelativeMouseMode(); }

// Reads the back buffer of a double-buffered window, so call it after drawing and before Swap,
// which leaves that buffer's contents undefined. On failure rgba is untouched, but w and h are
// already set.
bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  w = width_;
  h = height_;
  if (w <= 0 || h <= 0) return false;
  GLint readFbo = 0, readBuffer = 0, packAlignment = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  GLboolean doubleBuffered = GL_TRUE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
  // Rows without padding, as the buffer below expects. With an alignment of 8, a row of 3 pixels
  // would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Discards errors left by earlier GL calls, so that the check after glReadPixels speaks for this
  // read alone.
  while (glGetError() != GL_NO_ERROR) {
  }

  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(h));
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const bool ok = glGetError() == GL_NO_ERROR;

  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  // The read buffer belongs to the bound framebuffer, so it is restored while the window's
  // framebuffer is still bound.
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
  if (!ok) return false;

  // GL's rows start at the bottom; images start at the top.
  rgba.resize(bottomUp.size());
  // With h = 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(rgba.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(h - 1 - y) * row,
                row);
  return true;
}

// Repeated reports of the same state end here, so onFocusChanged runs on real changes only.
void Window::SetFocused(bool on) {
  if (focused_ == on) return;
  focused_ = on;
  if (onFocusChanged) onFocusChanged(on);
}

// A replayed point wins over everything, even a captured mouse. Otherwise there is a point only
// while a real mouse is over the window and not captured.
std::optional<Vec2> Window::MousePoint() const {
  if (replayedPoint_) return *replayedPoint_;
  if (!mouseOver_ || SDL_GetRelativeMouseMode()) return std::nullopt;
  return mouse_;
}

void Window::WatchPointer(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION && e.motion.windowID == SDL_GetWindowID(window_)) {
    // SDL also turns touches into mouse motion under this id; a finger does not hover, so it must
    // not count as a mouse over the window.
    mouseOver_ = e.motion.which != SDL_TOUCH_MOUSEID;
    // Pixels per point: 1600 pixels over 800 points gives 2, so a mouse at x = 100 is stored as
    // 200. A width of zero points falls back to 1 instead of dividing by zero.
    const float sx = pointWidth_ > 0 ? static_cast<float>(width_) / static_cast<float>(pointWidth_) : 1.0f;
    const float sy = pointHeight_ > 0 ? static_cast<float>(height_) / static_cast<float>(pointHeight_) : 1.0f;
    mouse_ = {static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy};
  } else if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION) {
    mouseOver_ = false;
  } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) {
    mouseOver_ = false;
  }
}

// Returns true when the event is used up here: F11, and events of this window. Pointer events are
// only watched and return false, so the caller can still pass them on.
bool Window::HandleEvent(const SDL_Event& e) {
  WatchPointer(e);
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
    // Holding the key sends repeats; they are swallowed, or the window would flip back and forth.
    if (e.key.repeat) return true;
    // A handler set by the owner replaces the built-in toggle, so it has to switch the mode
    // itself.
    if (onFullscreenKey)
      onFullscreenKey();
    else
      ToggleFullscreen();
    return true;
  }
  if (e.type == SDL_KEYUP && e.key.keysym.sym == SDLK_F11) return true;
  if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window_)) return false;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      RefreshSize();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SetFocused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SetFocused(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      // The size may have changed along with the state, so it is read again here.
      RefreshSize();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // Only noted; the window stays open until its owner destroys it.
      closeRequested_ = true;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace kage
