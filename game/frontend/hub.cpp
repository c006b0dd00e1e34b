/*
 * Passes the id from a call bound to the registered method to the scene manager as given, at once.
 */
#include "game/frontend/hub.h"

#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {

HUB::HUB() { SetHooks(kHookNone); }

void HUB::LoadScene(int id) { World::Current()->sceneManager().LoadScene(id); }

KAGE_REGISTER(HUB, Behaviour) { t.Method("LoadScene", &HUB::LoadScene); }

}  // namespace kage
