#pragma once
// The player's settings: volumes, look, window and story text. Process-wide,
// kept as whole numbers in the key-value store, each with a range and a
// default so a damaged or out-of-range stored value cannot reach the game.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kage {

class InputSystem;
class KeyValueStore;

enum class Setting : uint8_t {
  MusicVolume,  // percent
  EffectsVolume,
  VoiceVolume,
  MouseLookSpeed,  // percent of the designed look speed
  TouchLookSpeed,
  PadLookSpeed,
  MouseInvertX,  // 0 or 1
  MouseInvertY,
  TouchInvertX,
  TouchInvertY,
  PadInvertX,
  PadInvertY,
  Fullscreen,
  FrameCap,  // index into FrameCaps()
  Vsync,
  PauseOnFocusLoss,
  InstantText,
  Count
};

class GameSettings {
 public:
  struct Range {
    std::string_view name;  // the scene's name for it; stored as "settings.<name>"
    int min, max, defaultValue;
  };
  static constexpr int kCount = static_cast<int>(Setting::Count);
  static constexpr int kFrameCaps[] = {0, 30, 60, 120, 144};  // 0: no cap

  static const Range& RangeOf(Setting s);
  static std::optional<Setting> Find(std::string_view name);

  static int Get(Setting s);
  static bool IsOn(Setting s) { return Get(s) != 0; }
  // A volume setting as a gain, 0..1.
  static float Gain(Setting s) { return Get(s) / 100.0f; }
  // Clamps into the range; applies at once. Returns whether the value moved.
  static bool Set(Setting s, int value);
  static void ResetToDefaults();

  // Reads every setting; a stored value out of its range falls back to the default with a warning.
  static void Load(const KeyValueStore& store);
  // Writes every setting and saves the store.
  static bool Save(KeyValueStore& store);
  // Changed since the last Save.
  static bool dirty() { return dirty_; }

  // Bumped by every change, so those who apply a setting see when to redo it.
  static uint64_t revision() { return revision_; }

  // Seconds a frame should at least take for the cap; 0 with no cap.
  static double FrameInterval();
  // Per-device look speed and inversion, handed to the input system.
  static void ApplyLook(InputSystem& input);

 private:
  static inline int values_[kCount] = {};
  static inline bool loaded_ = false;
  static inline bool dirty_ = false;
  static inline uint64_t revision_ = 1;
  static void EnsureDefaults();
};

}  // namespace kage
