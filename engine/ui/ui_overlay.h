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

  // While a full-screen story view (a cutscene) owns the screen, nothing of
  // play draws over it: every overlay reads as not visible and draws nothing.
  static void SetHidden(bool hidden) { hidden_ = hidden; }
  static bool Hidden() { return hidden_; }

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
  static inline bool hidden_ = false;
};

}  // namespace kage
