#pragma once
// What a hit zone can strike besides the hero. Guards and the training yard's
// straw targets are enemy targets (tag "Enemy"); civilians (tag "Civillion")
// die of any blow.
#include "engine/core/behaviour.h"

namespace kage {

class EnemyHitTarget : public Behaviour {
 public:
  // True for a shielded guard: arrows and shurikens do him no harm.
  bool isArrowAndSurrikenAccepted = false;

  // isDefend: the blow can be parried; isArrow: play the arrow impact.
  virtual void GotHit(int healthReduce, bool isDefend, bool isArrow) = 0;
};

class CivilianHitTarget : public Behaviour {
 public:
  virtual void showDiedCivilion() = 0;
};

}  // namespace kage
