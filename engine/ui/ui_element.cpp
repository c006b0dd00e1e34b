/*
 * Ties an element's lifetime to the UiSystem, which is told when it is disabled or destroyed, and
 * finds the rectangle it is laid out in.
 */
#include "engine/ui/ui_element.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace kage {

UiElement::UiElement() { SetHooks(kHookNone); }

UiElement::~UiElement() {
  // The true flag sets destruction apart from a mere disable.
  if (UiSystem* ui = UiSystem::Current()) ui->ElementGone(this, true);
}

RectTransform* UiElement::rect() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
  return nullptr;
}

void UiElement::OnEnable() {}

void UiElement::OnDisable() {
  if (UiSystem* ui = UiSystem::Current()) ui->ElementGone(this);
}

KAGE_REGISTER(UiElement, Behaviour) { t.Field("raycastTarget", &UiElement::raycastTarget); }

}  // namespace kage
