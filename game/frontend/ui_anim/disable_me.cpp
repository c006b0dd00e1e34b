/*
 * Each enable starts a coroutine that waits `time` seconds, then destroys the object or switches
 * it off.
 */
#include "game/frontend/ui_anim/disable_me.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {

DisableMe::DisableMe() { SetHooks(kHookNone); }

void DisableMe::OnEnable() { StartCoroutine(DisableLater()); }

Routine DisableMe::DisableLater() {
  co_await WaitForSeconds{time};
  // A deactivated object can be enabled again, which starts a new wait.
  if (destroy)
    Destroy(gameObject());
  else
    gameObject()->SetActive(false);
}

KAGE_REGISTER(DisableMe, Behaviour) { t.Field("destroy", &DisableMe::destroy).Field("time", &DisableMe::time); }

}  // namespace kage
