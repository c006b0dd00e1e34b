/*
 * Connects a slider or a button to one entry of GameSettings, found by the name set in the scene.
 * Each control resolves that name when enabled and does nothing further if it is unknown. The
 * slider pushes its value into the settings every frame, while the choice button writes on a click
 * and watches the revision to redraw after changes made elsewhere.
 */
#include "game/settings/setting_controls.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/settings/game_settings.h"

namespace kage {
namespace {

std::optional<Setting> Named(const std::string& name, const GameObject* where) {
  auto s = GameSettings::Find(name);
  if (!s) Log::Warning("settings: {} names no setting '{}'", where ? where->name : "a control", name);
  return s;
}

}  // namespace

void SettingSlider::OnEnable() {
  Slider* slider = gameObject()->GetComponent<Slider>();
  slider_ = slider;
  setting_ = Named(setting, gameObject());
  const auto& s = setting_;
  if (!slider || !s) return;
  const auto& range = GameSettings::RangeOf(*s);
  slider->wholeNumbers = true;
  slider->minValue = static_cast<float>(range.min);
  slider->maxValue = static_cast<float>(range.max);
  // The slider must take the stored value before the first Update, which would otherwise write the
  // slider's old position into the setting.
  slider->SetValueWithoutNotify(static_cast<float>(GameSettings::Get(*s)));
  // No setting's range reaches below 0, so -1 forces the text to be written on the next Update.
  shown_ = -1;
}

void SettingSlider::Update() {
  Slider* slider = slider_.Get();
  const auto& s = setting_;
  if (!slider || !s) return;
  // Read each frame: a drag, a gamepad step and the automation driver all only move the slider.
  GameSettings::Set(*s, static_cast<int>(std::lround(slider->value())));
  // Read back rather than reused, so the text shows the value after clamping.
  const int value = GameSettings::Get(*s);
  if (value == shown_) return;
  shown_ = value;
  if (Text* t = valueText.Get()) t->text = std::to_string(value) + "%";
}

// The listener is added here and not in OnEnable, which can run repeatedly and would then make one
// click step several times.
void SettingChoice::Awake() {
  if (Button* b = gameObject()->GetComponent<Button>()) b->AddListener([this] { Next(); });
}

void SettingChoice::OnEnable() {
  setting_ = Named(setting, gameObject());
  Show();
}

// A setting may change while shown without a click: F11 flips full screen.
void SettingChoice::Update() {
  if (shownRevision_ != GameSettings::revision()) Show();
}

void SettingChoice::Next() {
  // Next can also be called by name, possibly before the control was ever enabled.
  if (!setting_) setting_ = Named(setting, gameObject());
  const auto& s = setting_;
  if (!s) return;
  const auto& range = GameSettings::RangeOf(*s);
  const int value = GameSettings::Get(*s);
  // Wraps from the last choice to the first: frameCap goes 3, 4, 0.
  GameSettings::Set(*s, value >= range.max ? range.min : value + 1);
  Show();
}

void SettingChoice::Show() {
  // Recorded before the early return, so a control without a label does not retry every frame.
  shownRevision_ = GameSettings::revision();
  const auto& s = setting_;
  Text* t = label.Get();
  if (!s || !t) return;
  // Choices are counted from the setting's minimum. An index with no matching name is shown as a
  // number.
  const int index = GameSettings::Get(*s) - GameSettings::RangeOf(*s).min;
  static const std::vector<std::string> kSwitch = {"Off", "On"};
  const auto& names = choices.empty() ? kSwitch : choices;
  t->text = index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::to_string(index);
}

KAGE_REGISTER(SettingSlider, Behaviour) {
  t.Field("setting", &SettingSlider::setting).Field("valueText", &SettingSlider::valueText);
}

KAGE_REGISTER(SettingChoice, Behaviour) {
  t.Field("setting", &SettingChoice::setting)
      .Field("choices", &SettingChoice::choices)
      .Field("label", &SettingChoice::label)
      .Method("Next", &SettingChoice::Next);
}

}  // namespace kage
