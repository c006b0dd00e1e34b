/*
 * Turns one finger's drag into stick events queued on Input, and places the knob from the summed
 * stick that Input reports back. Send is the one path out: a move sends the drag, while release,
 * cancel and destruction send zero. pointer_ holds the steering finger, or -1 when idle.
 */
#include "engine/ui/touch_stick.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace kage {

TouchStick::TouchStick() = default;

TouchStick::~TouchStick() {
  // A stick destroyed in mid-drag withdraws its deflection, since no release will reach it any
  // more.
  if (pointer_ >= 0) Send(Vec2(0.0f));
}

Vec2 TouchStick::value() const { return Input::Stick(); }

float TouchStick::GetAxis(std::string_view axis) const {
  if (axis == "Horizontal") return value().x;
  if (axis == "Vertical") return value().y;
  return 0.0f;
}

void TouchStick::Send(Vec2 v) {
  drag_ = v;
  if (Input::current) Input::current->Queue({InputEvent::Kind::Stick, "", v.x, v.y, kSourceScreen});
}

void TouchStick::PointerDown(int pointer, Vec2 p) {
  if (pointer_ >= 0) return;  // one finger steers
  pointer_ = pointer;
  PointerMove(pointer, p);
}

void TouchStick::PointerMove(int pointer, Vec2 p) {
  if (pointer != pointer_) return;
  const RectTransform* r = rect();
  if (!r || radius <= 0.0f) return;
  // The drag in canvas units from the stick's pivot, y up.
  Vec2 d = p - r->screenPivot();
  // At scale 2 and radius 60, 60 pixels right and down give (30, -30), so v is (0.5, -0.5).
  d = {d.x / std::max(r->screenScale().x, 1e-6f), -d.y / std::max(r->screenScale().y, 1e-6f)};
  Vec2 v = d / radius;
  const float len = glm::length(v);
  if (len > 1.0f) v /= len;
  Send(v);
}

void TouchStick::PointerUp(int pointer, Vec2, bool) { PointerCancel(pointer); }

void TouchStick::PointerCancel(int pointer) {
  if (pointer != pointer_) return;
  pointer_ = -1;
  Send(Vec2(0.0f));
}

void TouchStick::Tick(float) {
  if (RectTransform* k = knob.Get()) k->anchoredPosition = value() * radius;
}

KAGE_REGISTER(TouchStick, UiElement) {
  t.Field("radius", &TouchStick::radius);
  t.Field("interactable", &TouchStick::interactable);
  t.Field("knob", &TouchStick::knob);
  t.ReadOnly("value", &TouchStick::value);
}

}  // namespace kage
