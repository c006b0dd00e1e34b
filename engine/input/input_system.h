#pragma once
// Per-frame input state. Sources queue events at any time during a frame;
// BeginFrame (phase 1 of the frame) turns them into this frame's pressed,
// held and released state, the stick, the touch-pad delta and mouse axes.
//
// A control changes at most once per frame: an event that would undo a change
// made earlier in the same BeginFrame waits for the next one, so a tap is seen
// down for one frame and up the next, never lost.
//
// "Pressed" reads depend on where they are made. Outside a fixed step they
// mean "went down this frame". Inside one they mean "went down since the
// previous fixed step": frames run faster than the 50 Hz step, and a press in
// a frame with no step would otherwise never reach a FixedUpdate. Held and
// released reads are per frame everywhere.
#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input_bindings.h"
#include "engine/input/input_event.h"

namespace kage {

class InputSystem {
 public:
  InputSystem();

  void Queue(const InputEvent& e);
  void BeginFrame();
  // The events applied by the last BeginFrame, in order (what a recording stores).
  const std::vector<InputEvent>& AppliedEvents() const { return applied_; }
  // Forgets all state and queued events; bindings stay.
  void Reset();

  // Virtual buttons ("Jump", "Punch", ...).
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  // Keys by SDL name ("Escape", "Space", "Left Shift", "E", "1").
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  // Gamepad buttons by SDL game-controller name, for menu focus.
  bool GetPadButton(std::string_view name) const;
  bool GetPadButtonDown(std::string_view name) const;
  bool GetPadButtonUp(std::string_view name) const;

  // "Horizontal", "Vertical", "Mouse X", "Mouse Y", "TouchX", "TouchY"; 0 for others.
  float GetAxis(std::string_view name) const;
  glm::vec2 Stick() const;                          // sum of the contributions, clamped to the unit disc
  glm::vec2 TouchPad() const { return touchPad_; }  // drag delta this frame
  glm::vec2 MouseDelta() const { return mouse_; }   // scaled, y up
  // Escape (desktop) or AC Back (Android) went down this frame.
  bool BackPressed() const;

  const InputBindings& Bindings() const { return bindings_; }
  void SetBindings(InputBindings bindings) { bindings_ = std::move(bindings); }
  void BindKey(std::string_view key, std::string_view button);
  void BindPadButton(std::string_view padButton, std::string_view button);
  void BindPadKey(std::string_view padButton, std::string_view key);
  void UnbindKey(std::string_view key);
  // False (with a warning) when the file is missing or bad; the bindings are then unchanged.
  bool LoadBindings(const std::string& path);

  // The player's look speed per device, on top of the bindings' scales; a
  // negative component inverts that axis. The "look" of automation and
  // on-screen drags count as touch.
  enum class LookDevice : uint8_t { Mouse, Touch, Pad };
  void SetLookScale(LookDevice device, glm::vec2 scale) { lookScale_[static_cast<int>(device)] = scale; }
  glm::vec2 LookScale(LookDevice device) const { return lookScale_[static_cast<int>(device)]; }

 private:
  struct Control {
    std::vector<std::string> holders;        // who holds it down: "src:N", "key:Space", "pad:a"
    std::vector<std::string> raisedButtons;  // what this key or pad button raised while held
    std::vector<std::string> raisedKeys;
    bool held = false;
    bool heldAtStart = false;  // held when this frame began
    int64_t pressStep = -1;    // the fixed step that sees the latest press
  };
  using ControlMap = std::map<std::string, Control, std::less<>>;
  struct Snapshot {
    Control* control;
    Control before;
  };
  // The controls one event touched, as they were before it. Kept from event to
  // event and assigned over, so a press or release allocates nothing once its
  // controls have been seen.
  class Snapshots {
   public:
    void Reset() { count_ = 0; }
    void Touch(Control& c);
    Snapshot* begin() { return items_.data(); }
    Snapshot* end() { return items_.data() + count_; }

   private:
    std::vector<Snapshot> items_;
    size_t count_ = 0;
  };

  // Returns false when the event has to wait for the next frame.
  bool ApplyButtonEvent(const InputEvent& e);
  // Returns whether the control's held state changed.
  bool SetHeld(ControlMap& map, std::string_view name, const std::string& holder, bool on, Snapshots& touched);
  void SetKey(std::string_view name, const std::string& holder, bool on, Snapshots& touched);
  void SetPad(std::string_view name, const std::string& holder, bool on, Snapshots& touched);
  void ApplyPadStick(const InputEvent& e);
  glm::vec2 KeyboardStick() const;
  static const Control* Find(const ControlMap& map, std::string_view name);
  static bool Pressed(const Control* c);

  InputBindings bindings_;
  std::vector<InputEvent> queue_;
  std::vector<InputEvent> pending_;  // the queue while BeginFrame applies it
  Snapshots touched_;
  std::vector<InputEvent> applied_;
  ControlMap buttons_, keys_, pads_;
  std::map<int, glm::vec2> stick_;                               // Stick events' contribution per source
  glm::vec2 keyboardStick_{0.0f};                                // from the held stick keys
  glm::vec2 padSticks_[2] = {glm::vec2(0.0f), glm::vec2(0.0f)};  // left, right; dead zone applied
  glm::vec2 padStick_{0.0f};                                     // pad sticks bound to the stick
  glm::vec2 touchPad_{0.0f};
  glm::vec2 mouse_{0.0f};
  glm::vec2 lookScale_[3] = {glm::vec2(1.0f), glm::vec2(1.0f), glm::vec2(1.0f)};
  mutable std::set<std::string, std::less<>> warnedAxes_;
};

}  // namespace kage
