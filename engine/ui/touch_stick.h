#pragma once
#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/ui_element.h"

namespace kage {

class RectTransform;

// The on-screen movement stick. A press inside it and a drag move the knob
// within radius (canvas units) and set the screen's contribution to the input
// stick; release recentres it. The knob shows the stick as the game reads it,
// so keys and the gamepad move it too.
class TouchStick : public UiElement {
 public:
  TouchStick();
  ~TouchStick() override;

  float radius = 60.0f;
  bool interactable = true;
  Ref<RectTransform> knob;

  // The stick the game reads (every source summed), -1..1, y up.
  Vec2 value() const;
  // "Horizontal" or "Vertical".
  float GetAxis(std::string_view axis) const;
  // The screen's own contribution from the current drag.
  Vec2 dragValue() const { return drag_; }
  bool dragging() const { return pointer_ >= 0; }

  bool HandlesPointer() const override { return true; }
  bool IsInteractable() const override { return interactable; }
  void PointerDown(int pointer, Vec2 p) override;
  void PointerMove(int pointer, Vec2 p) override;
  void PointerUp(int pointer, Vec2 p, bool inside) override;
  void PointerCancel(int pointer) override;
  void Tick(float dt) override;

 private:
  void Send(Vec2 v);
  int pointer_ = -1;
  Vec2 drag_{0.0f};
};

}  // namespace kage
