#pragma once
// The SDL input source: keyboard, mouse, multi-touch and game controllers
// (hot-plugged) become InputEvents for the InputSystem and PointerEvents for
// the UI. Mouse motion and stick axes are merged per poll, so one frame
// queues at most one motion event and one value per stick.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/input/input_event.h"
#include "engine/ui/ui_draw_list.h"

union SDL_Event;

namespace kage {

class Window;

class SdlInput {
 public:
  using EventSink = std::function<void(const InputEvent&)>;
  using PointerSink = std::function<void(const PointerEvent&)>;

  // Starts SDL's game-controller subsystem (a failure only means no gamepads).
  explicit SdlInput(EventSink sink);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Drains SDL's event queue: the window takes its own events first, the
  // rest become input. Ends with Flush.
  void Poll(Window* window);
  // One event; input that merges (motion, sticks) waits for Flush.
  void Handle(const SDL_Event& e);
  void Flush();
  // Everything held goes up: keys, pad buttons, sticks, pointers (focus loss).
  void ReleaseAll();

  // Mouse coordinates are window points, touches 0..1; pointer events are in
  // drawable pixels. Poll keeps this in step with the window.
  void SetSurface(int pixelWidth, int pixelHeight, int pointWidth, int pointHeight);

  // Off while a replay or the automation driver supplies the input: only
  // quit and window events are handled then.
  void SetInputEnabled(bool on);
  bool inputEnabled() const { return inputEnabled_; }

  // Mouse and touch for the UI's hit-testing.
  PointerSink onPointer;
  // The window was closed or the system asked to quit (default: Runtime::RequestQuit).
  std::function<void()> onQuit;

  int gamepadCount() const { return static_cast<int>(pads_.size()); }

  // While the mouse is captured for looking, its buttons are keys of these
  // names (bindable like any key); otherwise the left button is the pointer.
  static constexpr const char* kMouseLeft = "Mouse Left";
  static constexpr const char* kMouseRight = "Mouse Right";

  // Trigger travel (0..1) at which a trigger counts as a pressed pad button.
  static constexpr float kTriggerDown = 0.5f;
  static constexpr float kTriggerUp = 0.3f;

 private:
  struct Pad {
    void* controller = nullptr;  // SDL_GameController*, null for a pad we only saw events of
    std::set<std::string> held;
    float axes[6] = {0, 0, 0, 0, 0, 0};
    bool sticksDirty[2] = {false, false};
  };

  void Emit(InputEvent::Kind kind, std::string name, float x = 0, float y = 0);
  void Pointer(PointerEvent::Kind kind, int id, float x, float y);
  // Handles a mouse button as a key; false when it is left to the pointer.
  bool MouseButtonKey(int button, bool down);
  void PadAdded(int deviceIndex);
  void PadRemoved(int32_t instance);
  void PadButton(int32_t instance, const std::string& name, bool down);
  void PadAxis(int32_t instance, int axis, int16_t value);
  void ReleasePad(Pad& pad);
  int TouchId(int64_t finger, bool create);

  EventSink sink_;
  bool controllerInit_ = false;
  bool inputEnabled_ = true;
  std::set<std::string> keysHeld_;
  std::map<int32_t, Pad> pads_;     // by joystick instance id
  std::map<int64_t, int> touches_;  // finger id -> pointer id (1, 2, ...)
  std::map<int, Vec2> touchPos_;    // pointer id -> last position, pixels
  bool mouseDown_ = false;
  float mouseX_ = 0, mouseY_ = 0;
  float mouseDx_ = 0, mouseDy_ = 0;
  float pixelsPerPointX_ = 1, pixelsPerPointY_ = 1;
  float pixelWidth_ = 1280, pixelHeight_ = 720;
};

}  // namespace kage
