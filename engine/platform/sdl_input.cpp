/*
 * Translates SDL events into named input events for sink_ and pointer events for onPointer. Poll
 * drains the queue through Handle, which reports presses as they come but only gathers mouse
 * motion and stick positions until Flush sends them. keysHeld_, each pad's held set and mouseDown_
 * filter out repeated presses and releases without a press. Together with the touch tables they
 * let ReleaseAll lift whatever is down when focus is lost or input is switched off.
 */
#include "engine/platform/sdl_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/platform/window.h"

namespace kage {
namespace {

// The int16 range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back.
float StickValue(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

SdlInput::SdlInput(EventSink sink) : sink_(std::move(sink)) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    controllerInit_ = true;
  else
    Log::Warning("no gamepad support: {}", SDL_GetError());
}

// Pads are closed while the controller subsystem still runs. SDL counts subsystem starts, so it is
// quit only if this object's start succeeded.
SdlInput::~SdlInput() {
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
  pads_.clear();
  if (controllerInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A drawable 2560 pixels wide over 1280 points gives a scale of 2, so a mouse at point 100 is
// reported at pixel 200. A window without a size in points falls back to a scale of 1.
void SdlInput::SetSurface(int pixelWidth, int pixelHeight, int pointWidth, int pointHeight) {
  pixelWidth_ = static_cast<float>(pixelWidth);
  pixelHeight_ = static_cast<float>(pixelHeight);
  pixelsPerPointX_ = pointWidth > 0 ? pixelWidth_ / static_cast<float>(pointWidth) : 1.0f;
  pixelsPerPointY_ = pointHeight > 0 ? pixelHeight_ / static_cast<float>(pointHeight) : 1.0f;
}

void SdlInput::SetInputEnabled(bool on) {
  // Must run while inputEnabled_ is still true: Flush sends nothing once it is false, and the
  // sticks would never be reported back at centre.
  if (inputEnabled_ && !on) ReleaseAll();
  inputEnabled_ = on;
}

void SdlInput::Poll(Window* window) {
  if (window) SetSurface(window->width(), window->height(), window->pointWidth(), window->pointHeight());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const bool windowTook = window && window->HandleEvent(e);
    if (e.type == SDL_WINDOWEVENT && window)
      SetSurface(window->width(), window->height(), window->pointWidth(), window->pointHeight());
    // Window events go on to Handle even when the window took them, because losing focus has to
    // release what is held.
    if (windowTook && e.type != SDL_WINDOWEVENT) continue;
    Handle(e);
  }
  Flush();
}

void SdlInput::Emit(InputEvent::Kind kind, std::string name, float x, float y) {
  InputEvent ev;
  ev.kind = kind;
  ev.name = std::move(name);
  ev.x = x;
  ev.y = y;
  if (sink_) sink_(ev);
}

void SdlInput::Pointer(PointerEvent::Kind kind, int id, float x, float y) {
  if (onPointer) onPointer(PointerEvent{kind, id, x, y});
}

void SdlInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      if (onQuit)
        onQuit();
      else if (Runtime* rt = Runtime::Current())
        rt->RequestQuit();
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
      return;
    // Handled ahead of the inputEnabled_ check, so pads_ follows pads being plugged in and pulled
    // out during a replay too.
    case SDL_CONTROLLERDEVICEADDED:
      PadAdded(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      PadRemoved(e.cdevice.which);
      return;
    default:
      break;
  }
  if (!inputEnabled_) return;

  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return;
      std::string name = SDL_GetKeyName(e.key.keysym.sym);
      if (name.empty()) return;
      if (e.type == SDL_KEYDOWN) {
        if (keysHeld_.insert(name).second) Emit(InputEvent::Kind::KeyDown, std::move(name));
      } else if (keysHeld_.erase(name)) {
        // A key that ReleaseAll already lifted is gone from keysHeld_, so letting it go for real
        // sends no second KeyUp.
        Emit(InputEvent::Kind::KeyUp, std::move(name));
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // the touch itself is reported
      // Motion is summed from the relative fields, unscaled, because a captured mouse has no
      // meaningful position; only the pointer position is converted to pixels.
      mouseDx_ += static_cast<float>(e.motion.xrel);
      mouseDy_ += static_cast<float>(e.motion.yrel);
      mouseX_ = static_cast<float>(e.motion.x) * pixelsPerPointX_;
      mouseY_ = static_cast<float>(e.motion.y) * pixelsPerPointY_;
      if (mouseDown_) Pointer(PointerEvent::Kind::Move, 0, mouseX_, mouseY_);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Asked first, so a button that acts as a key never reaches the pointer code below.
      if (MouseButtonKey(e.button.button, down)) return;
      if (e.button.button != SDL_BUTTON_LEFT) return;
      mouseX_ = static_cast<float>(e.button.x) * pixelsPerPointX_;
      mouseY_ = static_cast<float>(e.button.y) * pixelsPerPointY_;
      if (down == mouseDown_) return;
      mouseDown_ = down;
      Pointer(down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0, mouseX_, mouseY_);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse is reported as itself
      const float x = e.tfinger.x * pixelWidth_, y = e.tfinger.y * pixelHeight_;
      const int id = TouchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      // Id 0 means a finger with no touch on record, such as one that ReleaseAll ended while it
      // was still on the glass; its motion and lift are dropped.
      if (id == 0) return;
      if (e.type == SDL_FINGERDOWN) {
        touchPos_[id] = {x, y};
        Pointer(PointerEvent::Kind::Down, id, x, y);
      } else if (e.type == SDL_FINGERMOTION) {
        touchPos_[id] = {x, y};
        Pointer(PointerEvent::Kind::Move, id, x, y);
      } else {
        touches_.erase(e.tfinger.fingerId);
        touchPos_.erase(id);
        Pointer(PointerEvent::Kind::Up, id, x, y);
      }
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
      if (name) PadButton(e.cbutton.which, name, e.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    }
    case SDL_CONTROLLERAXISMOTION:
      PadAxis(e.caxis.which, e.caxis.axis, e.caxis.value);
      return;
    default:
      return;
  }
}

bool SdlInput::MouseButtonKey(int button, bool down) {
  const char* name = button == SDL_BUTTON_LEFT ? kMouseLeft : button == SDL_BUTTON_RIGHT ? kMouseRight : nullptr;
  if (!name) return false;
  // Let go after the capture ended: the key still comes up.
  if (!down && keysHeld_.erase(name)) {
    Emit(InputEvent::Kind::KeyUp, name);
    return true;
  }
  // A captured mouse presses no UI button (its frozen position means nothing): its buttons are keys.
  if (!SDL_GetRelativeMouseMode()) return false;
  if (down && keysHeld_.insert(name).second) Emit(InputEvent::Kind::KeyDown, name);
  return true;
}

// Returns 0 for an unknown finger unless create is set; 0 is also the mouse's pointer id, so
// touches start at 1. With 1 and 2 down, lifting 1 gives the next finger id 1 again. Free ids are
// looked up in touchPos_, so the caller must store a position there before another id is asked
// for.
int SdlInput::TouchId(int64_t finger, bool create) {
  if (auto it = touches_.find(finger); it != touches_.end()) return it->second;
  if (!create) return 0;
  int id = 1;  // the smallest free id, so ids stay small as fingers come and go
  while (touchPos_.count(id)) ++id;
  touches_[finger] = id;
  return id;
}

void SdlInput::PadAdded(int deviceIndex) {
  if (!controllerInit_) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::Warning("gamepad {} cannot be opened: {}", deviceIndex, SDL_GetError());
    return;
  }
  const int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // The entry may already exist with a null controller, made by PadButton or PadAxis; it then
  // keeps its held buttons and gains the controller.
  Pad& pad = pads_[instance];
  if (pad.controller) {  // already open (SDL reports pads present at start-up too)
    // SDL counts opens of the same device, so this drops only the extra reference and the stored
    // controller stays open.
    SDL_GameControllerClose(c);
    return;
  }
  pad.controller = c;
  const char* name = SDL_GameControllerName(c);
  Log::Info("gamepad connected: {}", name ? name : "unnamed");
}

void SdlInput::PadRemoved(int32_t instance) {
  auto it = pads_.find(instance);
  if (it == pads_.end()) return;
  ReleasePad(it->second);
  // Has to come before the erase: ReleasePad only marks the sticks dirty, and Flush finds them
  // through pads_.
  Flush();
  if (it->second.controller) {
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.controller));
    Log::Info("gamepad disconnected");
  }
  pads_.erase(it);
}

void SdlInput::PadButton(int32_t instance, const std::string& name, bool down) {
  Pad& pad = pads_[instance];
  if (down) {
    if (pad.held.insert(name).second) Emit(InputEvent::Kind::PadButtonDown, name);
  } else if (pad.held.erase(name)) {
    Emit(InputEvent::Kind::PadButtonUp, name);
  }
}

void SdlInput::PadAxis(int32_t instance, int axis, int16_t value) {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
  Pad& pad = pads_[instance];
  const float v = StickValue(value);
  pad.axes[axis] = v;
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    // Triggers act as buttons, so bindings can name them like any other.
    const std::string name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
    const bool held = pad.held.count(name) > 0;
    // The gap between the two thresholds stops flicker: a trigger pressed at 0.5 stays held at 0.4
    // and comes up at 0.3 or below.
    if (!held && v >= kTriggerDown) PadButton(instance, name, true);
    if (held && v <= kTriggerUp) PadButton(instance, name, false);
    return;
  }
  // Axes 0 and 1 belong to the left stick, 2 and 3 to the right, so axis 3 marks stick 1.
  pad.sticksDirty[axis / 2] = true;
}

void SdlInput::Flush() {
  if (!inputEnabled_) {
    // Pending motion is discarded, so it does not burst out as one jump when input is enabled
    // again.
    mouseDx_ = mouseDy_ = 0;
    return;
  }
  // Movements that cancel out within one poll, such as +3 and -3, send no event. Whether the mouse
  // counts as captured is decided here, for the whole sum.
  if (mouseDx_ != 0 || mouseDy_ != 0)
    Emit(InputEvent::Kind::MouseMove, SDL_GetRelativeMouseMode() ? "" : std::string(InputEvent::kPointerFree), mouseDx_,
         mouseDy_);
  mouseDx_ = mouseDy_ = 0;
  static const char* const kSticks[2] = {"left", "right"};
  for (auto& [id, pad] : pads_)
    for (int s = 0; s < 2; ++s)
      if (pad.sticksDirty[s]) {
        pad.sticksDirty[s] = false;
        Emit(InputEvent::Kind::PadStick, kSticks[s], pad.axes[s * 2], pad.axes[s * 2 + 1]);
      }
}

// Buttons go up immediately, while sticks are zeroed and left for the caller's Flush to report. A
// stick already at centre with nothing pending stays quiet. Trigger axes are just zeroed, as their
// release went out with the held names.
void SdlInput::ReleasePad(Pad& pad) {
  for (const std::string& name : pad.held) Emit(InputEvent::Kind::PadButtonUp, name);
  pad.held.clear();
  for (int s = 0; s < 2; ++s)
    if (pad.axes[s * 2] != 0 || pad.axes[s * 2 + 1] != 0 || pad.sticksDirty[s]) {
      pad.axes[s * 2] = pad.axes[s * 2 + 1] = 0;
      pad.sticksDirty[s] = true;
    }
  pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] = pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] = 0;
}

void SdlInput::ReleaseAll() {
  for (const std::string& name : keysHeld_) Emit(InputEvent::Kind::KeyUp, name);
  keysHeld_.clear();
  for (auto& [id, pad] : pads_) ReleasePad(pad);
  if (mouseDown_) {
    mouseDown_ = false;
    Pointer(PointerEvent::Kind::Up, 0, mouseX_, mouseY_);
  }
  // Each finger goes up at its last known position, since there is no event here to supply one.
  for (const auto& [id, pos] : touchPos_) Pointer(PointerEvent::Kind::Up, id, pos.x, pos.y);
  touchPos_.clear();
  touches_.clear();
  Flush();
}

}  // namespace kage
