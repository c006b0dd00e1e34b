#pragma once
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

class Collider;
class Rigidbody;
class Transform;

// The root of a segmented character (templates/mannequin.json): named bones
// below it, a primitive mesh on each, and ragdoll bodies and colliders that lie
// dormant (switched off, bodies kinematic) until SetRagdollActive(true). A
// dormant body costs the physics step nothing, so every figure can carry one.
// On Awake it paints the bones' meshes in four groups so a character template
// only sets four colours.
class Mannequin : public Behaviour {
 public:
  Mannequin();

  bool applyColors = true;
  Color skinColor{0.86f, 0.69f, 0.55f, 1.0f};  // head, neck, hands
  Color topColor{0.25f, 0.25f, 0.3f, 1.0f};    // spine, chest, arms
  Color bottomColor{0.2f, 0.2f, 0.24f, 1.0f};  // hips, legs
  Color feetColor{0.12f, 0.1f, 0.08f, 1.0f};

  void Awake() override;
  void ApplyColors();

  // On: bone bodies are switched on and dynamic, their colliders on and solid.
  // Off: bodies kinematic, bodies and colliders switched off.
  void SetRagdollActive(bool active);
  bool ragdollActive() const { return ragdollActive_; }
  // Bodies on the bones below this object (not one on the object itself, nor
  // one on an object carried by a bone).
  std::vector<Rigidbody*> RagdollBodies() const;

 private:
  bool ragdollActive_ = false;
};

}  // namespace kage
