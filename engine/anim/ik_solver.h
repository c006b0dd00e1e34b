#pragma once
#include "engine/math/math.h"

namespace kage {

class Transform;

// Analytic solvers the animator's IK pass runs on a posed skeleton. They turn
// bones in world space and leave bone lengths alone.
class IKSolver {
 public:
  // Bends upper-lower-end so that end reaches target (or points at it when out
  // of reach). The bend stays in the limb's current plane; a straight limb
  // bends towards pole (forward for knees, backward for elbows).
  static void TwoBone(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& pole);

  struct LookAt {
    float weight = 0.0f;
    float bodyWeight = 0.0f;
    float headWeight = 1.0f;
    float clampWeight = 0.5f;  // 0 free, 0.5 up to 90 degrees, 1 fixed
  };
  // Turns spine and chest (by bodyWeight) and neck and head (by headWeight) so
  // the head's forward axis points at target. Any bone may be null.
  static void LookAtTarget(Transform* spine, Transform* chest, Transform* neck, Transform* head, const Vec3& target,
                           const LookAt& w);
};

}  // namespace kage
