#pragma once
#include <string>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/ui_overlay.h"

namespace kage {

class Transform;

// The objective marker of a world object: while the object is off screen (or
// behind the camera) an arrow on the screen's edge points toward it; with
// showOnScreen an icon marks it while it is in view. Disabling the marker
// fades it out. Sizes are canvas units of a 1280x720 reference.
class OffscreenMarker : public UiOverlay {
 public:
  OffscreenMarker();

  Ref<Transform> target;          // null: this object
  Vec3 offset{0.0f, 2.0f, 0.0f};  // world offset from the target (above a head)
  std::string sprite = "arrow";
  std::string onScreenSprite = "arrow";
  bool showOnScreen = false;
  Color color{1.0f, 0.85f, 0.2f, 1.0f};
  float size = 40.0f;
  float edgeMargin = 40.0f;
  float fadeDuration = 0.5f;

  float alpha() const { return alpha_; }
  bool offScreen() const { return offScreen_; }
  // The marker's centre in window pixels and its turn (degrees, clockwise, 0 = pointing up), from the last draw.
  Vec2 screenPosition() const { return position_; }
  float screenAngle() const { return angle_; }
  bool visible() const { return visible_; }

  void OnEnable() override;
  void OnDisable() override;
  void Tick(float dt) override;
  void Place(UiSystem& ui) override;
  void DrawOverlay(UiSystem& ui, UiDrawList& list) override;

 private:
  bool Locate(UiSystem& ui);
  float alpha_ = 0.0f;
  bool fading_ = false;
  bool offScreen_ = false;
  bool visible_ = false;
  Vec2 position_{0.0f};
  float angle_ = 0.0f;
};

}  // namespace kage
