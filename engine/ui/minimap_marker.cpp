/*
 * Keeps one shared list of enabled markers, which Minimap::Tick walks to create its dots. OnEnable
 * adds and Leave removes, both guarded by listed_, so a marker is listed at most once.
 */
#include "engine/ui/minimap_marker.h"

#include <algorithm>

#include "engine/core/type_registry.h"

namespace kage {

namespace {
std::vector<MinimapMarker*>& Items() {
  static std::vector<MinimapMarker*> items;
  return items;
}
}  // namespace

MinimapMarker::MinimapMarker() { SetHooks(kHookNone); }
// Leaving here too means the list holds no pointer to a destroyed marker.
MinimapMarker::~MinimapMarker() { Leave(); }

const std::vector<MinimapMarker*>& MinimapMarker::Live() { return Items(); }

void MinimapMarker::OnEnable() {
  if (!listed_) Items().push_back(this);
  listed_ = true;
}

void MinimapMarker::OnDisable() { Leave(); }

void MinimapMarker::Leave() {
  if (listed_) std::erase(Items(), this);
  listed_ = false;
}

KAGE_REGISTER(MinimapMarker, Behaviour) {
  t.Field("color", &MinimapMarker::color);
  t.Field("size", &MinimapMarker::size);
  t.Method("Remove", &MinimapMarker::Remove);
}

}  // namespace kage
