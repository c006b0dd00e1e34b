#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

class RectTransform;
class UiSystem;
struct UiDrawContext;
struct PointerEvent;

// Base of the toolkit's components. An element draws into the canvas draw
// list and may take pointer presses; pointer events go to the nearest element
// up the hierarchy from the topmost raycast target that handles them.
class UiElement : public Behaviour {
 public:
  ~UiElement() override;

  bool raycastTarget = true;

  // The nearest RectTransform on this object or above it; null outside a canvas layout.
  RectTransform* rect() const;

  // Takes presses (buttons, sliders, the stick, the touch pad).
  virtual bool HandlesPointer() const { return false; }
  // Whether presses do anything now; a non-interactable handler still blocks what lies beneath.
  virtual bool IsInteractable() const { return true; }
  // Gamepad focus moves between these.
  virtual bool IsNavigable() const { return false; }

  virtual void Draw(UiDrawContext&) {}
  // Pointer in window pixels; Move and Up come to the element that took the press.
  virtual void PointerDown(int /*pointer*/, Vec2 /*p*/) {}
  virtual void PointerMove(int /*pointer*/, Vec2 /*p*/) {}
  virtual void PointerUp(int /*pointer*/, Vec2 /*p*/, bool /*inside*/) {}
  // After a batch of pointer events that reached this element (the touch pad sends its drag here).
  virtual void PointersDone() {}
  // The press was lost (element disabled, hidden or destroyed while held).
  virtual void PointerCancel(int /*pointer*/) {}
  // Per frame, before layout (widgets that follow input or fade).
  virtual void Tick(float /*dt*/) {}
  // Gamepad: "a" on the focused element, and left/right for sliders.
  virtual void Submit() {}
  virtual bool Step(int /*direction*/) { return false; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  UiElement();
};

}  // namespace kage
