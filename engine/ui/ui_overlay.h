#pragma once
// Behaviours on world objects that draw into the UI (the off-screen objective
// marker). They draw under every canvas. One may stay listed after it is
// disabled, to fade out.
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

class UiSystem;

class UiOverlay : public Behaviour {
 public:
  ~UiOverlay() override;

  virtual void Tick(float /*dt*/) {}
  // Where it shows this frame, after the layout; every frame, headless too.
  virtual void Place(UiSystem& /*ui*/) {}
  // Its quads, as placed; only when the draw list is built.
  virtual void DrawOverlay(UiSystem& /*ui*/, UiDrawList& /*list*/) {}

  static void TickAll(float dt);
  static void PlaceAll(UiSystem& ui);
  static void DrawAll(UiSystem& ui, UiDrawList& list);
  static const std::vector<UiOverlay*>& Listed();

 protected:
  UiOverlay();
  void List();
  void Unlist();

 private:
  int32_t index_ = -1;
};

}  // namespace kage
