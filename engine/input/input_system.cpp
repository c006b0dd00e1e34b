/*
 * Collects input events and turns them, once per frame, into state that stays fixed until the next
 * frame. Queue only stores; BeginFrame snapshots what was held, applies the queue in order, then
 * derives the sticks and look deltas. On/off events go through ApplyButtonEvent, where pads raise
 * keys and buttons, and keys raise buttons, each recorded as a named holder. A control may change
 * only once per frame, so an event that would undo a change waits for the next one. The getters
 * compare held with heldAtStart, or use pressStep inside a fixed step.
 */
#include "engine/input/input_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace kage {
namespace {

using Kind = InputEvent::Kind;

// Which name space an on/off event belongs to; 0 for continuous events.
char Family(Kind kind) {
  switch (kind) {
    case Kind::ButtonDown:
    case Kind::ButtonUp:
      return 'b';
    case Kind::KeyDown:
    case Kind::KeyUp:
      return 'k';
    case Kind::PadButtonDown:
    case Kind::PadButtonUp:
      return 'p';
    default:
      return 0;
  }
}

// Other kinds count as off, so this is meaningful only for kinds with a Family.
bool IsDown(Kind kind) { return kind == Kind::ButtonDown || kind == Kind::KeyDown || kind == Kind::PadButtonDown; }

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// Limits the length to 1 and keeps the direction: (1, 1) has length 1.41 and becomes about (0.71,
// 0.71). Shorter vectors, zero included, pass unchanged, so there is no division by zero.
glm::vec2 ClampToDisc(glm::vec2 v) {
  const float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}

// Works on the length, not on each axis, so the direction is kept. With a dead zone of 0.2, a push
// of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The early return also catches a zero vector when the dead
// zone is 0, before the division by len.
glm::vec2 ApplyDeadZone(glm::vec2 v, float deadZone) {
  const float len = glm::length(v);
  if (len <= deadZone) return glm::vec2(0.0f);
  // Rescale so the output still starts at 0 just past the dead zone.
  const float scaled = std::min(1.0f, (len - deadZone) / (1.0f - deadZone));
  return v * (scaled / len);
}

void AddName(std::vector<std::string>& names, std::string_view name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

}  // namespace

InputSystem::InputSystem() : bindings_(InputBindings::Defaults()) {}

void InputSystem::Queue(const InputEvent& e) { queue_.push_back(e); }

void InputSystem::BeginFrame() {
  applied_.clear();
  for (ControlMap* map : {&buttons_, &keys_, &pads_}) {
    // Must run before any event is applied: both the edge queries and the once-per-frame rule
    // measure against this value.
    for (auto& [name, c] : *map) c.heldAtStart = c.held;
  }
  touchPad_ = glm::vec2(0.0f);
  mouse_ = glm::vec2(0.0f);

  // Swapped, not moved: both lists keep their storage, so a frame's events allocate nothing.
  std::vector<InputEvent>& pending = pending_;
  pending.clear();
  pending.swap(queue_);
  // Once one event of a control waits, the later ones wait too, keeping their order.
  std::set<std::string, std::less<>> waiting;
  for (auto& e : pending) {
    if (const char family = Family(e.kind)) {
      // The family prefix keeps equal names apart, so a waiting key "x" does not hold back a pad
      // button "x".
      std::string id = fmt::format("{}:{}", family, e.name);
      if (waiting.count(id) || !ApplyButtonEvent(e)) {
        waiting.insert(std::move(id));
        // queue_ was emptied by the swap, so held-back events stand ahead of whatever is queued
        // later and are tried first next frame.
        queue_.push_back(std::move(e));
        continue;
      }
    } else if (!Finite(e.x, e.y)) {
      // A NaN or infinity would spoil the sums, and in a stick it would stay until the next event
      // for that stick.
      continue;
    } else if (e.kind == Kind::Stick) {
      // Replaces this source's earlier value, which then persists across frames; look and mouse
      // deltas add up and are zeroed each frame.
      stick_[e.source] = glm::vec2(e.x, e.y);
    } else if (e.kind == Kind::Look) {
      touchPad_ += glm::vec2(e.x, e.y) * LookScale(LookDevice::Touch);
    } else if (e.kind == Kind::MouseMove) {
      // A pointer let go for a panel moves to its buttons; it must not turn the view behind it.
      if (e.name != InputEvent::kPointerFree) {
        const glm::vec2 d = glm::vec2(e.x, -e.y) * LookScale(LookDevice::Mouse);  // window pixels grow downward
        mouse_ += d * bindings_.mouseAxisScale;
        if (bindings_.mouseDrivesTouchPad) touchPad_ += d * bindings_.mouseTouchPadScale;
      }
    } else if (e.kind == Kind::PadStick) {
      ApplyPadStick(e);
    }
    // Only events taken this frame are listed; one held back is listed in the frame that finally
    // applies it.
    applied_.push_back(std::move(e));
  }

  // Presses wait for the next fixed step, however many frames pass before it.
  for (ControlMap* map : {&buttons_, &keys_, &pads_})
    for (auto& [name, c] : *map)
      if (c.held && !c.heldAtStart) c.pressStep = Time::fixedStepCount + 1;

  // Computed after all events, so it sees keys changed this frame, including keys raised by a pad.
  keyboardStick_ = KeyboardStick();
  padStick_ = glm::vec2(0.0f);
  glm::vec2 padLook(0.0f);
  const InputBindings::PadStickRole roles[2] = {bindings_.leftStick, bindings_.rightStick};
  for (int i = 0; i < 2; ++i) {
    // Both sticks may have the same role, in which case their values add up.
    if (roles[i] == InputBindings::PadStickRole::Stick) padStick_ += padSticks_[i];
    if (roles[i] == InputBindings::PadStickRole::TouchPad) padLook += padSticks_[i];
  }
  // padSticks_ persists between events, so a stick held still keeps turning the view every frame
  // without sending anything new.
  touchPad_ += padLook * bindings_.padLookSpeed * LookScale(LookDevice::Pad);
}

void InputSystem::ApplyPadStick(const InputEvent& e) {
  int index = -1;
  if (e.name == "left") index = 0;
  if (e.name == "right") index = 1;
  if (index < 0) {
    Log::Warning("input: unknown gamepad stick '{}'", e.name);
    return;
  }
  // Pads report y downward; the stick and touch pad use y up.
  padSticks_[index] = ApplyDeadZone(ClampToDisc(glm::vec2(e.x, -e.y)), bindings_.padDeadZone);
}

// Records a control once per event, before its first change, so undoing restores the state from
// before the whole event. Slots left from earlier events are reused. The pointer must stay valid
// until the event is finished.
void InputSystem::Snapshots::Touch(Control& c) {
  for (const Snapshot& s : *this)
    if (s.control == &c) return;
  if (count_ == items_.size()) items_.emplace_back();
  items_[count_].control = &c;
  items_[count_].before = c;
  ++count_;
}

// Applies one event with everything it raises, or nothing at all. A tap whose press and release
// arrive in one frame shows why: the press moves held from false to true, then the release would
// bring it back to heldAtStart and hide the press from this frame's queries. The release is undone
// and false is returned, so it takes effect next frame.
bool InputSystem::ApplyButtonEvent(const InputEvent& e) {
  Snapshots& touched = touched_;
  touched.Reset();
  const std::string holder = fmt::format("src:{}", e.source);
  const bool on = IsDown(e.kind);
  switch (Family(e.kind)) {
    case 'b':
      SetHeld(buttons_, e.name, holder, on, touched);
      break;
    case 'k':
      SetKey(e.name, holder, on, touched);
      break;
    case 'p':
      SetPad(e.name, holder, on, touched);
      break;
    default:
      break;
  }
  for (const auto& s : touched) {
    const bool changedAlready = s.before.held != s.control->heldAtStart;
    if (changedAlready && s.control->held == s.control->heldAtStart) {
      // Restores every control the event touched, not just the one in conflict; otherwise a key
      // could be up while its button stayed down.
      for (auto& undo : touched) *undo.control = undo.before;
      return false;
    }
  }
  return true;
}

// A control is held while it has at least one holder. If Space and pad "a" both raise Jump, its
// holders are "key:Space" and "pad:a", and releasing Space leaves it held. Repeated presses by one
// holder add nothing. Returns true only when held itself flips, which is what lets callers pass
// the change on.
bool InputSystem::SetHeld(ControlMap& map, std::string_view name, const std::string& holder, bool on,
                          Snapshots& touched) {
  Control& c = map.try_emplace(std::string(name)).first->second;
  touched.Touch(c);
  auto it = std::find(c.holders.begin(), c.holders.end(), holder);
  if (on && it == c.holders.end()) c.holders.push_back(holder);
  if (!on && it != c.holders.end()) c.holders.erase(it);
  const bool was = c.held;
  c.held = !c.holders.empty();
  return was != c.held;
}

void InputSystem::SetKey(std::string_view name, const std::string& holder, bool on, Snapshots& touched) {
  if (!SetHeld(keys_, name, holder, on, touched)) return;
  Control& key = keys_.find(name)->second;
  const std::string self = fmt::format("key:{}", name);
  if (key.held) {
    auto bound = bindings_.keyButtons.find(name);
    if (bound == bindings_.keyButtons.end()) return;
    // Copied so that the release matches this press exactly.
    key.raisedButtons = bound->second;
    for (const auto& b : key.raisedButtons) SetHeld(buttons_, b, self, true, touched);
  } else {
    // Release what was raised, even if the bindings changed meanwhile.
    auto raised = std::move(key.raisedButtons);
    key.raisedButtons.clear();
    for (const auto& b : raised) SetHeld(buttons_, b, self, false, touched);
  }
}

// Goes through SetKey for raised keys, so their own buttons follow: pad to key to button. Keys
// raise only buttons, so the chain ends there.
void InputSystem::SetPad(std::string_view name, const std::string& holder, bool on, Snapshots& touched) {
  if (!SetHeld(pads_, name, holder, on, touched)) return;
  Control& pad = pads_.find(name)->second;
  const std::string self = fmt::format("pad:{}", name);
  if (pad.held) {
    if (auto b = bindings_.padButtons.find(name); b != bindings_.padButtons.end()) pad.raisedButtons = b->second;
    if (auto k = bindings_.padKeys.find(name); k != bindings_.padKeys.end()) pad.raisedKeys = k->second;
    for (const auto& b : pad.raisedButtons) SetHeld(buttons_, b, self, true, touched);
    for (const auto& k : pad.raisedKeys) SetKey(k, self, true, touched);
  } else {
    auto buttons = std::move(pad.raisedButtons);
    auto keys = std::move(pad.raisedKeys);
    pad.raisedButtons.clear();
    pad.raisedKeys.clear();
    for (const auto& b : buttons) SetHeld(buttons_, b, self, false, touched);
    for (const auto& k : keys) SetKey(k, self, false, touched);
  }
}

// Two keys for one direction count once, and opposite directions cancel. W and D give (1, 1),
// scaled to about (0.71, 0.71).
glm::vec2 InputSystem::KeyboardStick() const {
  auto any = [&](const std::vector<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return GetKey(k); }) ? 1.0f : 0.0f;
  };
  glm::vec2 v(any(bindings_.stickRight) - any(bindings_.stickLeft), any(bindings_.stickUp) - any(bindings_.stickDown));
  // A diagonal is as fast as a straight push.
  if (v.x != 0.0f && v.y != 0.0f) v *= 1.0f / std::sqrt(2.0f);
  return v;
}

// Drops all state at once but keeps the bindings. Held controls vanish without a release, so no Up
// query reports them.
void InputSystem::Reset() {
  queue_.clear();
  applied_.clear();
  buttons_.clear();
  keys_.clear();
  pads_.clear();
  stick_.clear();
  padSticks_[0] = padSticks_[1] = glm::vec2(0.0f);
  keyboardStick_ = padStick_ = touchPad_ = mouse_ = glm::vec2(0.0f);
}

const InputSystem::Control* InputSystem::Find(const ControlMap& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// Inside a fixed step the press belongs to one step number: pressed at count 40, it gets pressStep
// 41 and is seen only while the count is 41, even if already released. Elsewhere it lasts for the
// frame of the press. A null control, one with no entry yet, is not pressed.
bool InputSystem::Pressed(const Control* c) {
  if (!c) return false;
  if (Time::inFixedTimeStep) return c->pressStep == Time::fixedStepCount;
  return c->held && !c->heldAtStart;
}

// clang-format off
bool InputSystem::GetButton(std::string_view n) const { auto c = Find(buttons_, n); return c && c->held; }
bool InputSystem::GetButtonDown(std::string_view n) const { return Pressed(Find(buttons_, n)); }
// A release is measured against the start of the frame, inside fixed steps too.
bool InputSystem::GetButtonUp(std::string_view n) const { auto c = Find(buttons_, n); return c && !c->held && c->heldAtStart; }
bool InputSystem::GetKey(std::string_view n) const { auto c = Find(keys_, n); return c && c->held; }
bool InputSystem::GetKeyDown(std::string_view n) const { return Pressed(Find(keys_, n)); }
bool InputSystem::GetKeyUp(std::string_view n) const { auto c = Find(keys_, n); return c && !c->held && c->heldAtStart; }
bool InputSystem::GetPadButton(std::string_view n) const { auto c = Find(pads_, n); return c && c->held; }
bool InputSystem::GetPadButtonDown(std::string_view n) const { return Pressed(Find(pads_, n)); }
bool InputSystem::GetPadButtonUp(std::string_view n) const { auto c = Find(pads_, n); return c && !c->held && c->heldAtStart; }
// clang-format on

glm::vec2 InputSystem::Stick() const {
  // Sources add up before clamping, so keyboard and pad pushed the same way still give at most 1,
  // and opposite pushes cancel.
  glm::vec2 sum = keyboardStick_ + padStick_;
  for (const auto& [source, v] : stick_) sum += v;
  return ClampToDisc(sum);
}

float InputSystem::GetAxis(std::string_view name) const {
  if (name == "Horizontal") return Stick().x;
  if (name == "Vertical") return Stick().y;
  if (name == "Mouse X") return mouse_.x;
  if (name == "Mouse Y") return mouse_.y;
  if (name == "TouchX") return touchPad_.x;
  if (name == "TouchY") return touchPad_.y;
  // insert reports whether the name is new, so a query repeated every frame logs once per name.
  if (warnedAxes_.insert(std::string(name)).second) Log::Warning("input: unknown axis '{}'", name);
  return 0.0f;
}

bool InputSystem::BackPressed() const { return GetKeyDown("Escape") || GetKeyDown("AC Back"); }

// Adds to the key's list without duplicates. A key already held raises the new button from its
// next press.
void InputSystem::BindKey(std::string_view key, std::string_view button) {
  AddName(bindings_.keyButtons[std::string(key)], button);
}

void InputSystem::BindPadButton(std::string_view padButton, std::string_view button) {
  AddName(bindings_.padButtons[std::string(padButton)], button);
}

void InputSystem::BindPadKey(std::string_view padButton, std::string_view key) {
  AddName(bindings_.padKeys[std::string(padButton)], key);
}

// Removes all buttons of the key. If it is held, its release still works from raisedButtons.
void InputSystem::UnbindKey(std::string_view key) {
  if (auto it = bindings_.keyButtons.find(key); it != bindings_.keyButtons.end()) bindings_.keyButtons.erase(it);
}

bool InputSystem::LoadBindings(const std::string& path) {
  std::string error;
  // No base is passed, so fields absent from the file return to the defaults, and earlier BindKey
  // changes are lost on success.
  auto loaded = InputBindings::Load(path, &error);
  if (!loaded) {
    Log::Warning("input bindings '{}': {}; keeping the current bindings", path, error);
    return false;
  }
  bindings_ = std::move(*loaded);
  return true;
}

}  // namespace kage
