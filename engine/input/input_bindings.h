#pragma once
// What each physical control raises. Loaded from assets/input/bindings.json;
// Defaults() mirrors that file so a missing file changes nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kage {

struct InputBindings {
  using NameMap = std::map<std::string, std::vector<std::string>, std::less<>>;
  enum class PadStickRole : uint8_t { None, Stick, TouchPad };

  NameMap keyButtons;   // key -> virtual buttons it raises
  NameMap padButtons;   // gamepad button -> virtual buttons
  NameMap padKeys;      // gamepad button -> keys it raises (the keys' own buttons follow)
  std::vector<std::string> stickUp, stickDown, stickLeft, stickRight;  // keys that drive the stick

  PadStickRole leftStick = PadStickRole::Stick;
  PadStickRole rightStick = PadStickRole::TouchPad;
  float padDeadZone = 0.2f;
  float padLookSpeed = 1.5f;  // touch-pad delta per frame at full deflection

  float mouseAxisScale = 0.1f;       // "Mouse X"/"Mouse Y" per pixel
  bool mouseDrivesTouchPad = true;   // desktop: the mouse looks around
  float mouseTouchPadScale = 0.1f;   // touch-pad delta per pixel

  bool operator==(const InputBindings&) const = default;

  static InputBindings Defaults();
  // Fields absent from the text keep those of `base` (the defaults when null);
  // a present map replaces the base map whole, so a binding can be removed.
  // On failure fills `error`.
  static std::optional<InputBindings> Parse(std::string_view text, std::string* error,
                                            const InputBindings* base = nullptr);
  static std::optional<InputBindings> Load(const std::string& path, std::string* error,
                                           const InputBindings* base = nullptr);

  static std::string_view RoleName(PadStickRole role);
};

}  // namespace kage
