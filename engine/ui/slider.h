#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_handler.h"

namespace kage {

class RectTransform;

// A horizontal value bar (health bar, volume). fillRect stretches from the
// left to the value; handleRect sits at it. Dragging inside sets the value.
class Slider : public UiElement {
 public:
  Slider();

  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  bool navigable = true;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  // Called with the new value when it changes (a handler whose method takes one more argument gets it).
  std::vector<UiHandler> onValueChanged;

  float value() const { return value_; }
  // Clamped (and rounded with wholeNumbers); handlers run when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetMinValue(float v);
  void SetMaxValue(float v);

  bool HandlesPointer() const override { return true; }
  bool IsInteractable() const override { return interactable; }
  bool IsNavigable() const override { return navigable && interactable; }
  void PointerDown(int pointer, Vec2 p) override;
  void PointerMove(int pointer, Vec2 p) override;
  bool Step(int direction) override;
  void Tick(float dt) override;

 private:
  float Constrain(float v) const;
  void SetFromPointer(Vec2 p);
  void UpdateVisuals();
  float value_ = 0.0f;
};

}  // namespace kage
