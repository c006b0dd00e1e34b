#pragma once
// Showing and hiding one of the hero's models switches its renderers; the
// object stays in place (and keeps its colliders).
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace kage {

inline void SetModelVisible(GameObject* model, bool visible) {
  if (!model) return;
  for (MeshRenderer* r : model->GetComponents<MeshRenderer>()) r->SetEnabled(visible);
}

}  // namespace kage
