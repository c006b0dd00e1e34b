/*
 * Turns JSON text into an InputBindings value or an error message. Load reads a file and hands its
 * text to Parse, which copies the base or the defaults and lets the Read helpers overwrite the
 * fields that are present. The helpers check types and ranges and throw on the first mismatch;
 * Parse catches, so callers get an empty optional instead of an exception from them. Field paths
 * such as stick.up are passed down so that a message can say where the mistake is.
 */
#include "engine/input/input_bindings.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/assets/json_text.h"

namespace kage {
namespace {

using json = nlohmann::json;
using Role = InputBindings::PadStickRole;

// Thrown inside the parser only; the message names the offending field.
struct BindingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Rejects unknown fields, so a misspelt name such as "deadzone" fails the load instead of silently
// leaving the old value in force.
void CheckKeys(const json& obj, std::string_view where, std::initializer_list<std::string_view> known) {
  if (!obj.is_object()) throw BindingError(fmt::format("'{}' must be an object", where));
  for (const auto& [key, value] : obj.items()) {
    bool ok = false;
    for (auto k : known) ok = ok || key == k;
    if (!ok) throw BindingError(fmt::format("unknown field '{}' in '{}'", key, where));
  }
}

// A name list may be written as one string or an array of strings.
std::vector<std::string> ReadNames(const json& v, std::string_view where) {
  // A single string becomes a list of one, so "Jump" and ["Jump"] load the same.
  if (v.is_string()) return {v.get<std::string>()};
  if (!v.is_array()) throw BindingError(fmt::format("'{}' must be a name or a list of names", where));
  std::vector<std::string> out;
  for (const auto& item : v) {
    if (!item.is_string()) throw BindingError(fmt::format("'{}' must list names", where));
    out.push_back(item.get<std::string>());
  }
  return out;
}

InputBindings::NameMap ReadMap(const json& v, std::string_view where) {
  if (!v.is_object()) throw BindingError(fmt::format("'{}' must be an object", where));
  InputBindings::NameMap out;
  // The key joins the path, so a bad entry under "a" is reported as 'gamepad.buttons.a'. An empty
  // list is accepted and leaves a control that raises nothing.
  for (const auto& [key, value] : v.items()) out[key] = ReadNames(value, fmt::format("{}.{}", where, key));
  return out;
}

// Scales and speeds: a negative one inverts an axis; past the bound a frame's
// look turns the camera round many times over, and soon into infinity.
constexpr double kMaxScale = 100.0;

float ReadFloat(const json& v, std::string_view where, double lo = -kMaxScale, double hi = kMaxScale) {
  if (!v.is_number()) throw BindingError(fmt::format("'{}' must be a number", where));
  const double d = v.get<double>();
  // Written as a negated "inside" test so that NaN, which fails both comparisons, is rejected too.
  // Both ends of the range are allowed.
  if (!(d >= lo && d <= hi)) throw BindingError(fmt::format("'{}' must lie in {}..{}", where, lo, hi));
  return static_cast<float>(d);
}

bool ReadBool(const json& v, std::string_view where) {
  if (!v.is_boolean()) throw BindingError(fmt::format("'{}' must be true or false", where));
  return v.get<bool>();
}

// Compares against RoleName, so the spellings live in one place. A new role must also join this
// loop or it can't be loaded.
Role ReadRole(const json& v, std::string_view where) {
  if (v.is_string()) {
    for (Role r : {Role::None, Role::Stick, Role::TouchPad}) {
      if (v.get<std::string>() == InputBindings::RoleName(r)) return r;
    }
  }
  throw BindingError(fmt::format("'{}' must be \"none\", \"stick\" or \"touchPad\"", where));
}

// Each direction is replaced on its own: {"up": "I"} changes stickUp and leaves the other three
// lists as the base had them.
void ReadStick(const json& v, InputBindings& b) {
  CheckKeys(v, "stick", {"up", "down", "left", "right"});
  if (v.contains("up")) b.stickUp = ReadNames(v["up"], "stick.up");
  if (v.contains("down")) b.stickDown = ReadNames(v["down"], "stick.down");
  if (v.contains("left")) b.stickLeft = ReadNames(v["left"], "stick.left");
  if (v.contains("right")) b.stickRight = ReadNames(v["right"], "stick.right");
}

void ReadMouse(const json& v, InputBindings& b) {
  CheckKeys(v, "mouse", {"axisScale", "drivesTouchPad", "touchPadScale"});
  if (v.contains("axisScale")) b.mouseAxisScale = ReadFloat(v["axisScale"], "mouse.axisScale");
  if (v.contains("drivesTouchPad")) b.mouseDrivesTouchPad = ReadBool(v["drivesTouchPad"], "mouse.drivesTouchPad");
  if (v.contains("touchPadScale")) b.mouseTouchPadScale = ReadFloat(v["touchPadScale"], "mouse.touchPadScale");
}

void ReadGamepad(const json& v, InputBindings& b) {
  CheckKeys(v, "gamepad", {"buttons", "keys", "leftStick", "rightStick", "deadZone", "lookSpeed"});
  if (v.contains("buttons")) b.padButtons = ReadMap(v["buttons"], "gamepad.buttons");
  if (v.contains("keys")) b.padKeys = ReadMap(v["keys"], "gamepad.keys");
  if (v.contains("leftStick")) b.leftStick = ReadRole(v["leftStick"], "gamepad.leftStick");
  if (v.contains("rightStick")) b.rightStick = ReadRole(v["rightStick"], "gamepad.rightStick");
  if (v.contains("deadZone")) b.padDeadZone = ReadFloat(v["deadZone"], "gamepad.deadZone", 0, 1);
  if (v.contains("lookSpeed")) b.padLookSpeed = ReadFloat(v["lookSpeed"], "gamepad.lookSpeed");
  // The range check above lets exactly 1 through, but ApplyDeadZone divides by 1 - deadZone, so 1
  // has to be refused here. The test also covers a value inherited from the base.
  if (b.padDeadZone < 0 || b.padDeadZone >= 1) throw BindingError("'gamepad.deadZone' must lie in 0..1");
}

}  // namespace

InputBindings InputBindings::Defaults() {
  InputBindings b;
  // Several controls may raise the same button: "1" and "Mouse Left" both give Punch, and
  // InputSystem keeps it held until the last of them is released.
  b.keyButtons = {
      {"Space", {"Jump"}},
      {"1", {"Punch"}},
      {"2", {"Kick"}},
      {"Mouse Left", {"Punch"}},
      {"Mouse Right", {"Kick"}},
      {"C", {"SelectWeapon"}},
      {"E", {"Climb"}},
      {"G", {"Throw"}},
      {"X", {"Walk"}},
      {"Left Shift", {"HoldLook"}},
      {"F1", {"CamFirstPerson"}},
      {"F2", {"CamOrbit"}},
      {"F3", {"CamChase"}},
      {"H", {"HealthPack"}},
  };
  b.stickUp = {"W", "Up"};
  b.stickDown = {"S", "Down"};
  b.stickLeft = {"A", "Left"};
  b.stickRight = {"D", "Right"};
  b.padButtons = {
      {"a", {"Jump"}},
      {"x", {"Punch"}},
      {"y", {"Kick"}},
      {"b", {"Throw"}},
      {"rightshoulder", {"SelectWeapon"}},
      {"leftshoulder", {"Climb"}},
      {"dpup", {"CamControl"}},
      {"dpdown", {"CamChase"}},
      {"dpleft", {"HealthPack"}},
      {"leftstick", {"Walk"}},
      {"rightstick", {"HoldLook"}},
  };
  // These raise a key rather than a button, so code that asks for Escape, such as
  // InputSystem::BackPressed, answers to the pad as well.
  b.padKeys = {
      {"start", {"Escape"}},
      {"back", {"Escape"}},
  };
  return b;
}

std::optional<InputBindings> InputBindings::Parse(std::string_view text, std::string* error,
                                                  const InputBindings* base) {
  try {
    json root = ParseJsonText(text, "bindings");
    CheckKeys(root, "bindings", {"keys", "stick", "mouse", "gamepad"});
    // All edits go into this local copy. A throw halfway, say in "gamepad" after "keys" was read,
    // discards it and leaves the base untouched.
    InputBindings b = base ? *base : Defaults();
    if (root.contains("keys")) b.keyButtons = ReadMap(root["keys"], "keys");
    if (root.contains("stick")) ReadStick(root["stick"], b);
    if (root.contains("mouse")) ReadMouse(root["mouse"], b);
    if (root.contains("gamepad")) ReadGamepad(root["gamepad"], b);
    return b;
  } catch (const std::exception& e) {
    // error may be null when the caller only needs to know whether parsing worked.
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// A file that can't be opened is reported the same way as bad text, so callers have one failure
// path.
std::optional<InputBindings> InputBindings::Load(const std::string& path, std::string* error,
                                                 const InputBindings* base) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open the file";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error, base);
}

std::string_view InputBindings::RoleName(PadStickRole role) {
  switch (role) {
    case PadStickRole::None:
      return "none";
    case PadStickRole::Stick:
      return "stick";
    case PadStickRole::TouchPad:
      return "touchPad";
  }
  // Reached only by a value outside the enum, for instance one made by a cast.
  return "none";
}

}  // namespace kage
