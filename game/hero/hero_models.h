#pragma once
// Showing and hiding one of the hero's models switches its renderers; the
// object stays in place (and keeps its colliders).
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace kage {

// Walks the components in place: weapons switch in steady play, which builds no lists.
inline void SetModelVisible(GameObject* model, bool visible) {
  if (!model) return;
  const auto& components = model->components();
  for (size_t i = 0; i < components.size(); ++i)
    if (auto* r = dynamic_cast<MeshRenderer*>(components[i].get()); r && !r->IsMarkedForDestroy())
      r->SetEnabled(visible);
}

}  // namespace kage
