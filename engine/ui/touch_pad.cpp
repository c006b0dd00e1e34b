/*
 * Follows one pointer at a time and turns its movement into Look input. Moves add up in pending_,
 * and PointersDone queues the sum as a single event, while delta() reads the total back from
 * Input.
 */
#include "engine/ui/touch_pad.h"

#include "engine/core/type_registry.h"
#include "engine/input/input.h"

namespace kage {

TouchPad::TouchPad() = default;

Vec2 TouchPad::delta() const { return Input::TouchPad(); }

float TouchPad::GetAxis(std::string_view axis) const {
  if (axis == "Horizontal") return delta().x;
  if (axis == "Vertical") return delta().y;
  return 0.0f;
}

void TouchPad::PointerDown(int pointer, Vec2 p) {
  // A second pointer is ignored until the first is released or cancelled.
  if (pointer_ >= 0) return;
  pointer_ = pointer;
  last_ = p;
}

void TouchPad::PointerMove(int pointer, Vec2 p) {
  if (pointer != pointer_) return;
  // Window y runs down, so its difference is reversed: from (100, 200) to (110, 180) at
  // sensitivity 0.1 adds (1, 2).
  pending_ += Vec2(p.x - last_.x, last_.y - p.y) * sensitivity;
  last_ = p;
}

void TouchPad::PointerUp(int pointer, Vec2 p, bool) {
  // The last stretch must be added before the pointer is released, since PointerMove ignores
  // pointers it does not follow.
  PointerMove(pointer, p);
  PointerCancel(pointer);
}

void TouchPad::PointerCancel(int pointer) {
  if (pointer == pointer_) pointer_ = -1;
}

void TouchPad::PointersDone() {
  if (pending_ == Vec2(0.0f)) return;
  if (Input::current) Input::current->Queue({InputEvent::Kind::Look, "", pending_.x, pending_.y, kSourceScreen});
  // Cleared even without a current Input, so an old drag is not sent later.
  pending_ = Vec2(0.0f);
}

KAGE_REGISTER(TouchPad, UiElement) {
  t.Field("sensitivity", &TouchPad::sensitivity);
  t.Field("interactable", &TouchPad::interactable);
  t.ReadOnly("delta", &TouchPad::delta);
}

}  // namespace kage
