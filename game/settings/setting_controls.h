#pragma once
// The settings panel's controls, each bound by name to one setting: a slider
// with its value in percent, and a button that steps through named choices.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class Slider;
class Text;
enum class Setting : uint8_t;

// On a Slider's object.
class SettingSlider : public Behaviour {
 public:
  std::string setting;
  Ref<Text> valueText;  // "75%"

  void OnEnable() override;
  void Update() override;

 private:
  // Resolved when shown: the per-frame read then looks nothing up.
  std::optional<Setting> setting_;
  Ref<Slider> slider_;
  int shown_ = -1;
};

// On a Button's object: each click moves to the next choice (Off / On for a switch).
class SettingChoice : public Behaviour {
 public:
  std::string setting;
  std::vector<std::string> choices;  // one per value from the setting's minimum; empty: Off, On
  Ref<Text> label;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Next();

 private:
  void Show();
  std::optional<Setting> setting_;  // resolved when shown
  uint64_t shownRevision_ = 0;
};

}  // namespace kage
