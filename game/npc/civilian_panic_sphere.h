#pragma once
// Sits beside a civilian's panic sphere. The sphere lives on a child object of
// its own layer, which meets only the hero's, so that crowds of civilians do
// not trigger one another; the physics tells that child what enters, and this
// hands it to the civilian above.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class CivillionAI;

class CivilianPanicSphere : public Behaviour {
 public:
  CivilianPanicSphere();

  // When empty: the civilian above.
  Ref<CivillionAI> civilian;

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace kage
