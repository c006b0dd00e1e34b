/*
 * Holds the current value of each setting in one static array indexed by Setting, with kRanges
 * giving the stored name, limits and default for the same index. Reads and writes first pass
 * through EnsureDefaults, so a value is valid even before Load has run. Set, Load and
 * ResetToDefaults bump the revision and push the look scales to the input system, if there is one,
 * while dirty_ tells callers whether a Save is due.
 */
#include "game/settings/game_settings.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/key_value_store.h"

namespace kage {
namespace {

// The frameCap range takes its maximum from this count, so 5 caps allow indices 0 to 4 and a cap
// added to the table becomes selectable here by itself.
constexpr int kFrameCapCount = static_cast<int>(std::size(GameSettings::kFrameCaps));

// Order follows Setting.
constexpr GameSettings::Range kRanges[] = {
    {"musicVolume", 0, 100, 100},
    {"effectsVolume", 0, 100, 100},
    {"voiceVolume", 0, 100, 100},
    // Below a tenth the view barely turns; past three times it spins on a nudge.
    {"mouseLookSpeed", 10, 300, 100},
    {"touchLookSpeed", 10, 300, 100},
    {"padLookSpeed", 10, 300, 100},
    {"mouseInvertX", 0, 1, 0},
    {"mouseInvertY", 0, 1, 0},
    {"touchInvertX", 0, 1, 0},
    {"touchInvertY", 0, 1, 0},
    {"padInvertX", 0, 1, 0},
    {"padInvertY", 0, 1, 0},
    {"fullscreen", 0, 1, 0},
    {"frameCap", 0, kFrameCapCount - 1, 0},
    {"vsync", 0, 1, 1},
    {"pauseOnFocusLoss", 0, 1, 1},
    {"instantText", 0, 1, 0},
};
// Catches a missing or extra row, but not two rows in the wrong order, which would swap the
// settings' names and limits.
static_assert(std::size(kRanges) == GameSettings::kCount);

std::string StoreKey(const GameSettings::Range& range) { return "settings." + std::string(range.name); }

int Index(Setting s) { return static_cast<int>(s); }

}  // namespace

const GameSettings::Range& GameSettings::RangeOf(Setting s) { return kRanges[Index(s)]; }

std::optional<Setting> GameSettings::Find(std::string_view name) {
  for (int i = 0; i < kCount; ++i)
    if (kRanges[i].name == name) return static_cast<Setting>(i);
  return std::nullopt;
}

void GameSettings::EnsureDefaults() {
  if (loaded_) return;
  loaded_ = true;
  for (int i = 0; i < kCount; ++i) values_[i] = kRanges[i].defaultValue;
}

int GameSettings::Get(Setting s) {
  EnsureDefaults();
  return values_[Index(s)];
}

// An unchanged value returns before the revision moves, which lets a control call this every frame
// at little cost. The comparison comes after the clamp: 250 for a volume already at 100 counts as
// no change.
bool GameSettings::Set(Setting s, int value) {
  EnsureDefaults();
  const Range& range = RangeOf(s);
  value = std::clamp(value, range.min, range.max);
  if (values_[Index(s)] == value) return false;
  values_[Index(s)] = value;
  dirty_ = true;
  ++revision_;
  if (Input::current) ApplyLook(*Input::current);
  return true;
}

void GameSettings::ResetToDefaults() {
  // Clearing the flag is what makes EnsureDefaults refill the array.
  loaded_ = false;
  EnsureDefaults();
  dirty_ = false;
  ++revision_;
  if (Input::current) ApplyLook(*Input::current);
}

void GameSettings::Load(const KeyValueStore& store) {
  EnsureDefaults();
  for (int i = 0; i < kCount; ++i) {
    const Range& range = kRanges[i];
    const std::string key = StoreKey(range);
    int value = store.GetInt(key, range.defaultValue);
    // Unlike Set, this does not clamp: a stored mouseLookSpeed of 5 becomes the default 100, not
    // the minimum 10.
    if (value < range.min || value > range.max) {
      Log::Warning("settings: stored {} = {} lies outside {}..{}; using {}", key, value, range.min, range.max,
                   range.defaultValue);
      value = range.defaultValue;
    }
    values_[i] = value;
  }
  dirty_ = false;
  ++revision_;
  if (Input::current) ApplyLook(*Input::current);
}

bool GameSettings::Save(KeyValueStore& store) {
  EnsureDefaults();
  for (int i = 0; i < kCount; ++i) store.SetInt(StoreKey(kRanges[i]), values_[i]);
  const bool saved = store.Save();
  // A failed save leaves the flag set, so the next caller that checks dirty() tries again.
  if (saved) dirty_ = false;
  return saved;
}

double GameSettings::FrameInterval() {
  // The lookup needs no bounds check because Set and Load keep the index within the table. Index 2
  // gives 60 and so 1/60 of a second.
  const int cap = kFrameCaps[Get(Setting::FrameCap)];
  return cap > 0 ? 1.0 / cap : 0.0;
}

// Inversion is carried by the sign: speed 150 with only X inverted gives (-1.5, 1.5).
void GameSettings::ApplyLook(InputSystem& input) {
  auto scale = [](Setting speed, Setting invertX, Setting invertY) {
    const float s = Get(speed) / 100.0f;
    return glm::vec2(IsOn(invertX) ? -s : s, IsOn(invertY) ? -s : s);
  };
  using D = InputSystem::LookDevice;
  input.SetLookScale(D::Mouse, scale(Setting::MouseLookSpeed, Setting::MouseInvertX, Setting::MouseInvertY));
  input.SetLookScale(D::Touch, scale(Setting::TouchLookSpeed, Setting::TouchInvertX, Setting::TouchInvertY));
  input.SetLookScale(D::Pad, scale(Setting::PadLookSpeed, Setting::PadInvertX, Setting::PadInvertY));
}

}  // namespace kage
