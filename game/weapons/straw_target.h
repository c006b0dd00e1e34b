#pragma once
// A training dummy: a straw figure on a post that takes blows like a guard
// (tag "Enemy") and, once its health is gone, tips over and stays down.
// Arrows and shurikens that strike it deal their blow and are removed.
#include "engine/core/routine.h"
#include "game/weapons/hit_targets.h"

namespace kage {

class StrawTarget : public EnemyHitTarget {
 public:
  StrawTarget();

  int health = 100;
  float fallTime = 0.6f;  // seconds from upright to lying

  bool isDown() const { return down_; }

  void GotHit(int healthReduce, bool isDefend, bool isArrow) override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  Routine FallOver();

  bool down_ = false;
};

}  // namespace kage
