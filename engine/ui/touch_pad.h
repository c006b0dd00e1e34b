#pragma once
#include <string_view>

#include "engine/ui/ui_element.h"

namespace kage {

// The camera look area: a drag inside it sends this frame's drag (window
// pixels times sensitivity, y up) as the input touch-pad delta.
class TouchPad : public UiElement {
 public:
  TouchPad();

  float sensitivity = 0.1f;
  bool interactable = true;

  // The touch-pad delta the game reads this frame (every source summed).
  Vec2 delta() const;
  // "Horizontal" or "Vertical" of delta().
  float GetAxis(std::string_view axis) const;
  bool dragging() const { return pointer_ >= 0; }

  bool HandlesPointer() const override { return true; }
  bool IsInteractable() const override { return interactable; }
  void PointerDown(int pointer, Vec2 p) override;
  void PointerMove(int pointer, Vec2 p) override;
  void PointerUp(int pointer, Vec2 p, bool inside) override;
  void PointerCancel(int pointer) override;
  void PointersDone() override;

 private:
  int pointer_ = -1;
  Vec2 last_{0.0f};
  Vec2 pending_{0.0f};
};

}  // namespace kage
