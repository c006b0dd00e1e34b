/*
 * Tracks which pointers hold the button down and turns their release into clicks, virtual button
 * events and a tint. PointerDown adds to pointers_ and Release is the one place that removes from
 * it, so ups, cancels and destruction all end a press the same way.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_icon_atlas.h"
#include "engine/ui/ui_system.h"

namespace kage {

Button::Button() = default;

// Release erases the pointer it is given, so the loop ends, and the last one queues the ButtonUp
// that keeps inputButton from staying held.
Button::~Button() {
  while (!pointers_.empty()) Release(pointers_.back());
}

void Button::Click() {
  InvokeAll(onClick);
  // Iterates a copy, since a listener may add or remove listeners while it runs.
  const auto copy = listeners_;
  for (const auto& f : copy) f();
}

bool Button::ShowsFocus() const {
  const UiSystem* ui = UiSystem::Current();
  return ui && ui->padInUse() && ui->focused() == this;
}

Color Button::CurrentTint() const {
  // The first match wins: disabled, pressed, focused, hovered, then normal.
  if (!interactable) return disabledColor;
  if (pressed()) return pressedColor;
  if (ShowsFocus()) return highlightedColor;
  if (const UiSystem* ui = UiSystem::Current(); ui && ui->hovered() == this) return hoverColor;
  return normalColor;
}

void Button::Draw(UiDrawContext& ctx) {
  if (focusFrame.empty() || !ShowsFocus()) return;
  Vec2 uvMin, uvMax;
  const UiIconAtlas& atlas = UiIconAtlas::Default();
  if (!atlas.Find(focusFrame, uvMin, uvMax)) return;
  const Vec2 out(focusFrameOutset);
  ctx.SlicedQuad(-out, ctx.rect.size() + out, focusFrameColor, atlas.texture(), uvMin, uvMax, Vec4(focusFrameBorder),
                 1.0f);
}

void Button::PointerDown(int pointer, Vec2) {
  if (!interactable) return;
  // Only the first pointer sends ButtonDown and only the last one to leave sends ButtonUp, so two
  // fingers make one press.
  if (pointers_.empty() && !inputButton.empty() && Input::current)
    Input::current->Queue({InputEvent::Kind::ButtonDown, inputButton, 0, 0, kSourceScreen});
  pointers_.push_back(pointer);
}

void Button::PointerUp(int pointer, Vec2, bool inside) {
  // Ignores a pointer whose press did not begin here or was already cancelled.
  if (std::find(pointers_.begin(), pointers_.end(), pointer) == pointers_.end()) return;
  // Released before the click, so handlers no longer see this pointer in pressed().
  Release(pointer);
  if (inside && interactable && isActiveAndEnabled()) Click();
}

void Button::PointerCancel(int pointer) { Release(pointer); }

void Button::Release(int pointer) {
  auto it = std::find(pointers_.begin(), pointers_.end(), pointer);
  if (it == pointers_.end()) return;
  pointers_.erase(it);
  if (pointers_.empty() && !inputButton.empty() && Input::current)
    Input::current->Queue({InputEvent::Kind::ButtonUp, inputButton, 0, 0, kSourceScreen});
}

KAGE_REGISTER(Button, UiElement) {
  t.Field("interactable", &Button::interactable);
  t.Field("navigable", &Button::navigable);
  t.Field("normalColor", &Button::normalColor);
  t.Field("highlightedColor", &Button::highlightedColor);
  t.Field("hoverColor", &Button::hoverColor);
  t.Field("pressedColor", &Button::pressedColor);
  t.Field("disabledColor", &Button::disabledColor);
  t.Field("focusFrame", &Button::focusFrame);
  t.Field("focusFrameColor", &Button::focusFrameColor);
  t.Field("focusFrameBorder", &Button::focusFrameBorder);
  t.Field("focusFrameOutset", &Button::focusFrameOutset);
  t.Field("sprite", &Button::sprite);
  t.Field("inputButton", &Button::inputButton);
  t.Field("onClick", &Button::onClick);
  t.Method("Click", &Button::Click);
  t.Method("SetSprite", &Button::SetSprite);
  t.Method("SetInteractable", &Button::SetInteractable);
}

}  // namespace kage
