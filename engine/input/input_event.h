#pragma once
// One change reported by an input source. The recorder stores exactly these,
// so replaying them through InputSystem::Queue rebuilds the same input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kage {

// Contributors to the stick; each keeps its own value until it changes it.
enum InputSource : int {
  kSourceScreen = 0,      // on-screen widgets (stick, buttons, touch pad)
  kSourceKeyboard = 1,    // the stick keys; computed by InputSystem itself
  kSourceGamepad = 2,
  kSourceAutomation = 3,
};

struct InputEvent {
  // Stick and Look are in game convention (x right, y up). MouseMove and
  // PadStick carry the device's raw values (y down, as SDL reports them).
  enum class Kind : uint8_t {
    ButtonDown,     // virtual button by name
    ButtonUp,
    KeyDown,        // keyboard key by SDL name
    KeyUp,
    Stick,          // set the contribution of `source`, -1..1 per axis
    Look,           // touch-pad drag delta, this frame only
    MouseMove,      // pointer motion in pixels, this frame only; name kPointerFree while the
                    // pointer is let go for the UI (then it does not look around)
    PadButtonDown,  // gamepad button by SDL game-controller name ("a", "start", "dpup")
    PadButtonUp,
    PadStick,       // name "left" or "right", normalised -1..1; held until changed
  };

  static constexpr std::string_view kPointerFree = "free";

  Kind kind = Kind::KeyDown;
  std::string name;
  float x = 0, y = 0;
  int source = 0;

  bool operator==(const InputEvent&) const = default;

  static std::string_view KindName(Kind kind);
  static std::optional<Kind> ParseKind(std::string_view name);
};

}  // namespace kage
