#pragma once
// The simulated ads on screen: an engine module (order 240, drawn by the
// renderer under a playing video). It ticks the simulation every frame.
// In a live window it shows a full-screen interstitial as a card the player
// closes (the close button appears after kCloseDelay seconds of real time);
// while the card is up game time stands still and no input reaches the game.
// A banner is a 320x50 strip (in the UI's 1280x720 units) at the screen edge
// the service asked for, centred: at the bottom it sits between the touch
// stick and the touch buttons, and touches pass through it.
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/ad_simulation.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

class AdOverlay : public EngineSystem, public AdPresenter {
 public:
  static constexpr int kOrder = 240;
  static constexpr float kCloseDelay = 2.0f;
  static constexpr float kBannerWidth = 320.0f, kBannerHeight = 50.0f;

  // display false: no player to close an ad (batch runs); shown ads end at once.
  explicit AdOverlay(bool display);
  ~AdOverlay() override;
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  static AdOverlay* Current();

  void Present(const ShownAd& ad) override;
  bool showing() const { return shown_.has_value(); }
  bool closeable() const { return showing() && realSeconds_ >= kCloseDelay; }
  // Closes the card, as its close button does; only once the button is up.
  bool Close();

  // Mouse and touch presses; true when the card took it (the UI must not see it).
  bool QueuePointer(const PointerEvent& e);
  // Renderer hook: the banner and the card on a surface of this size, or null.
  const UiDrawList* Overlay(int surfaceWidth, int surfaceHeight);

  void BeginFrame() override;

 private:
  void AddText(Vec2 center, float size, const std::string& text, Color color);

  bool display_;
  std::optional<ShownAd> shown_;
  float realSeconds_ = 0.0f;
  float resumeScale_ = 1.0f;
  bool pressed_ = false;
  Vec2 closeMin_{0.0f}, closeMax_{0.0f};  // the close button, window pixels
  UiDrawList list_;
  AdOverlay* previous_ = nullptr;
};

}  // namespace kage
