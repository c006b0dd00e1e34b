#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

// Circles its object about the point it started at, in the horizontal plane,
// with an optional bob: decorations and demo scenes (a trail needs motion).
class OrbitMotion : public Behaviour {
 public:
  float radius = 1.0f;
  float degreesPerSecond = 90.0f;
  float bobHeight = 0.0f;  // metres up and down, twice per turn
  bool faceAlong = true;   // turn the object to face where it goes

  void Start() override;
  void Update() override;

 private:
  Vec3 centre_{0.0f};
  float angle_ = 0.0f;
};

}  // namespace kage
