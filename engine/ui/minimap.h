#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/ui_element.h"

namespace kage {

class MinimapMarker;
class Transform;

// A top-down map centred on a target (the hero): every live MinimapMarker
// shows as a dot, fading in when it appears and out when it goes (disabled,
// removed, destroyed). range is the world distance from the centre to the
// edge; dots beyond it sit on the edge. With rotateWithTarget the map turns so
// the target's heading points up. Draw a background with an Image beside it.
class Minimap : public UiElement {
 public:
  Minimap();

  Ref<Transform> target;
  float range = 40.0f;
  bool rotateWithTarget = true;
  float fadeDuration = 0.5f;
  Color targetColor{1.0f, 1.0f, 1.0f, 1.0f};
  float targetSize = 16.0f;
  std::string targetSprite = "arrow";

  void SetTarget(Transform* t) { target.Reset(t); }

  struct Dot {
    Ref<MinimapMarker> marker;
    uint64_t objectId = 0;
    Vec3 lastPosition{0.0f};
    Color color;
    float size = 10.0f;
    float alpha = 0.0f;
    bool leaving = false;
  };
  const std::vector<Dot>& dots() const { return dots_; }
  // Position of a world point in the map's box (canvas units from its lower-left), not clamped.
  Vec2 MapPoint(const Vec3& world) const;

  void Tick(float dt) override;
  void Draw(UiDrawContext& ctx) override;

 private:
  std::vector<Dot> dots_;
};

}  // namespace kage
