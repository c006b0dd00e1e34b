#include "game/npc/civilian_panic_sphere.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/npc/civillion_ai.h"

namespace kage {

CivilianPanicSphere::CivilianPanicSphere() { SetHooks(kHookNone); }

void CivilianPanicSphere::OnTriggerEnter(Collider& other) {
  // Found on first touch: a touch can come in the physics step before any start-up.
  if (!civilian) civilian = gameObject()->GetComponentInParent<CivillionAI>();
  if (CivillionAI* c = civilian.Get()) c->OnTriggerEnter(other);
}

KAGE_REGISTER(CivilianPanicSphere, Behaviour) { t.Field("civilian", &CivilianPanicSphere::civilian); }

}  // namespace kage
