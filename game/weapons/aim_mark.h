#pragma once
// A ring on the screen where the next arrow (bow drawn) or shuriken (empty
// hands, stars left) would strike. Both leave along the hero's heading, not
// the view's, and the hero stands between the camera and his target: the
// ring tells the player when a tap of the stick is needed to line up, and
// turns red on a guard the shot would hurt.
#include <cstdint>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/ui_overlay.h"

namespace kage {

class HeroCtrl;
class Transform;

class AimMark : public UiOverlay {
 public:
  AimMark();

  Ref<HeroCtrl> hero;     // null: the controller on this object
  Ref<Transform> from;       // where arrows leave; null: this object, 1.4 m up
  Ref<Transform> throwFrom;  // where shurikens leave; null: as arrows
  float range = 60.0f;    // beyond it the ring sits on the empty line
  std::uint32_t layers = 0xFFFFFFFFu;
  float size = 30.0f;     // canvas units of a 1280x720 reference
  Color color{1.0f, 1.0f, 1.0f, 0.85f};
  Color onTargetColor{0.95f, 0.2f, 0.15f, 0.95f};

  bool visible() const { return Settled().visible_; }
  bool onTarget() const { return Settled().onTarget_; }
  Vec3 aimPoint() const { return Settled().aimPoint_; }
  Vec2 screenPosition() const { return Settled().position_; }

  void OnEnable() override;
  void OnDisable() override;
  void Place(UiSystem& ui) override;
  void DrawOverlay(UiSystem& ui, UiDrawList& list) override;

 private:
  // Where the next projectile leaves, or null when none is ready.
  const Transform* Launcher(bool& ready);
  // The ray is cast only when the ring is drawn or read: a headless run that
  // never looks pays nothing for it.
  const AimMark& Settled() const;
  void PlaceNow(UiSystem& ui);
  UiSystem* pending_ = nullptr;  // placed this frame, not yet cast
  bool visible_ = false;
  bool onTarget_ = false;
  Vec3 aimPoint_{0.0f};
  Vec2 position_{0.0f};
};

}  // namespace kage
