#pragma once
// A visible trigger volume that shows whether a guard is in it: its own mesh
// turns green while a guard enters or stays, red when one leaves.
#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

class Collider;

class ArrowEnemyDetector : public Behaviour {
 public:
  ArrowEnemyDetector();

  Color green{0, 1, 0, 1};
  Color red{1, 0, 0, 1};

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void Paint(const Collider& other, const Color& color);
};

}  // namespace kage
