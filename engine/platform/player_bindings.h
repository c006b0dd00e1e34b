#pragma once
// The player's own keyboard bindings: a bindings file in the data folder laid
// over the shipped assets/input/bindings.json at boot. The shipped file is
// never written; a reset deletes the player's file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_bindings.h"

namespace kage {

class InputSystem;

class PlayerBindings {
 public:
  static constexpr const char* kFileName = "bindings.json";
  enum class StickDirection { Up, Down, Left, Right };

  static std::filesystem::path FilePath(const std::filesystem::path& dataDir) { return dataDir / kFileName; }

  // The shipped bindings with the player's file over them. A damaged player's
  // file is moved aside (to "bindings.json.damaged-<n>") with a warning, and
  // the shipped bindings stand. An empty dataDir: the shipped bindings alone.
  // An action the player's file leaves with no key (a file older than the
  // action's key) gets its shipped key while that key is free.
  static InputBindings Overlay(const InputBindings& shipped, const std::filesystem::path& dataDir);
  // The shipped file into `input`, then the player's over it.
  static void LoadInto(InputSystem& input, const std::filesystem::path& shippedFile,
                       const std::filesystem::path& dataDir);

  // Writes the keyboard sections of `bindings` (keys and stick); durable once it returns true.
  static bool Save(const InputBindings& bindings, const std::filesystem::path& dataDir);
  // Deletes the player's file; true when none is left.
  static bool Reset(const std::filesystem::path& dataDir);

  // Makes `key` the keyboard key of `button` in place of its other keys
  // (mouse buttons stay), and takes it from whatever else it did.
  static void RebindButton(InputBindings& b, std::string_view button, std::string_view key);
  // Makes `key` the first key that pushes the stick that way, taken from everything else.
  static void RebindStick(InputBindings& b, StickDirection direction, std::string_view key);

  // Keys that raise `button`, in name order.
  static std::vector<std::string> KeysOf(const InputBindings& b, std::string_view button);
  static std::vector<std::string>& StickKeys(InputBindings& b, StickDirection direction);
  static const std::vector<std::string>& StickKeys(const InputBindings& b, StickDirection direction);
  static bool IsMouseButton(std::string_view key) { return key.starts_with("Mouse "); }
};

}  // namespace kage
