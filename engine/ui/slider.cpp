/*
 * Keeps one value inside a range and moves the fill and handle anchors to match. Pointer drags and
 * steps go through SetValue, which calls the handlers if the constrained value differs;
 * SetValueWithoutNotify and Tick constrain and update the anchors silently.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace kage {

Slider::Slider() = default;

float Slider::Constrain(float v) const {
  // The limits may come in either order, while std::clamp needs lo <= hi.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through the clamp. Infinities, even positive ones, also become the lower limit.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
  v = Constrain(v);
  // A handler that sets the same value again stops here instead of recursing.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  const Value arg = Value::Float(value_);
  InvokeAll(onValueChanged, &arg);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Constrain(v);
  UpdateVisuals();
}

void Slider::SetMinValue(float v) {
  minValue = v;
  // Pulls the value into the new range: 0.2 with a new minimum of 0.5 becomes 0.5 and notifies. If
  // the value still fits, SetValue returns early and the next Tick moves the anchors.
  SetValue(value_);
}

void Slider::SetMaxValue(float v) {
  maxValue = v;
  SetValue(value_);
}

float Slider::normalizedValue() const {
  // Works for a reversed range too: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
  return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetFromPointer(Vec2 p) {
  const RectTransform* r = rect();
  if (!r || r->size().x <= 0.0f) return;
  // Inverting the whole map keeps dragging correct on a turned or scaled slider. Local x 50 in a
  // box 200 wide gives 0.25.
  const float local = r->toScreen().Inverse().Apply(p).x / r->size().x;
  SetValue(minValue + std::clamp(local, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::PointerDown(int, Vec2 p) { SetFromPointer(p); }
void Slider::PointerMove(int, Vec2 p) { SetFromPointer(p); }

bool Slider::Step(int direction) {
  const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
  SetValue(value_ + step * static_cast<float>(direction));
  return true;
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  if (RectTransform* f = fillRect.Get()) {
    f->anchorMin.x = 0.0f;
    f->anchorMax.x = n;
  }
  if (RectTransform* h = handleRect.Get()) h->anchorMin.x = h->anchorMax.x = n;
}

void Slider::Tick(float) {
  // The limits are public fields that can change without a setter, so the value is fitted again
  // each tick.
  value_ = Constrain(value_);
  UpdateVisuals();
}

KAGE_REGISTER(Slider, UiElement) {
  t.Field("minValue", &Slider::minValue);
  t.Field("maxValue", &Slider::maxValue);
  t.Field("wholeNumbers", &Slider::wholeNumbers);
  t.Field("interactable", &Slider::interactable);
  t.Field("navigable", &Slider::navigable);
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("onValueChanged", &Slider::onValueChanged);
  t.Property("value", &Slider::value, &Slider::SetValue);
  t.ReadOnly("normalizedValue", &Slider::normalizedValue);
  t.Method("SetValue", &Slider::SetValue);
  t.Method("SetMinValue", &Slider::SetMinValue);
  t.Method("SetMaxValue", &Slider::SetMaxValue);
}

}  // namespace kage
