#include "engine/ui/ui_overlay.h"

#include <algorithm>

namespace kage {

namespace {
std::vector<UiOverlay*>& Items() {
  static std::vector<UiOverlay*> items;
  return items;
}
}  // namespace

UiOverlay::UiOverlay() { SetHooks(kHookNone); }
UiOverlay::~UiOverlay() { Unlist(); }

const std::vector<UiOverlay*>& UiOverlay::Listed() { return Items(); }

void UiOverlay::List() {
  if (index_ >= 0) return;
  index_ = static_cast<int32_t>(Items().size());
  Items().push_back(this);
}

void UiOverlay::Unlist() {
  if (index_ < 0) return;
  auto& items = Items();
  // Keep the order: markers draw in the order they appeared.
  items.erase(items.begin() + index_);
  for (size_t k = static_cast<size_t>(index_); k < items.size(); ++k) items[k]->index_ = static_cast<int32_t>(k);
  index_ = -1;
}

void UiOverlay::TickAll(float dt) {
  // Ticks may unlist their overlay. The copy keeps its storage from frame to frame.
  static std::vector<UiOverlay*> copy;
  copy = Items();
  for (UiOverlay* o : copy)
    if (std::find(Items().begin(), Items().end(), o) != Items().end()) o->Tick(dt);
}

void UiOverlay::PlaceAll(UiSystem& ui) {
  for (UiOverlay* o : Items()) o->Place(ui);
}

void UiOverlay::DrawAll(UiSystem& ui, UiDrawList& list) {
  if (hidden_) return;
  for (UiOverlay* o : Items()) o->DrawOverlay(ui, list);
}

}  // namespace kage
