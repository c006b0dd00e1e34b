/*
 * Registers a canvas with the current UI system when enabled, and takes it off the system that
 * holds it when disabled or destroyed.
 */
#include "engine/ui/canvas.h"

#include "engine/core/type_registry.h"
#include "engine/ui/ui_system.h"

namespace kage {

namespace {
// Incremented before use, so 0 means never enabled.
uint64_t gCanvasSequence = 0;
}

Canvas::Canvas() { SetHooks(kHookNone); }

Canvas::~Canvas() {
  if (system_) system_->RemoveCanvas(this);
}

void Canvas::OnEnable() {
  enableSequence_ = ++gCanvasSequence;
  if (UiSystem* ui = UiSystem::Current()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
  if (system_) system_->RemoveCanvas(this);
}

KAGE_REGISTER(Canvas, Behaviour) {
  t.Field("sortOrder", &Canvas::sortOrder);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.ReadOnly("scaleFactor", &Canvas::scaleFactor);
}

}  // namespace kage
