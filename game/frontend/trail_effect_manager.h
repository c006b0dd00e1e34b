#pragma once
// A decoration for an object with a trail: the trail shrinks from its
// designed length to about 0.1 s, then breathes in 0.05 s steps around it.
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class TrailRenderer;

class TrailEffectManager : public Behaviour {
 public:
  TrailEffectManager();

  Ref<TrailRenderer> trailRender;
  bool isMoveUp = false;

  void Start() override;
  void showTrailEffect();
  Routine showTrailBack();
  Routine showTrailNext();
};

}  // namespace kage
