/*
 * Registers LoadHUB by name; calling it needs a current world, whose scene manager then loads
 * scene 0.
 */
#include "game/frontend/ui_back.h"

#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {

UI_Back::UI_Back() { SetHooks(kHookNone); }

void UI_Back::LoadHUB() { World::Current()->sceneManager().LoadScene(0); }

KAGE_REGISTER(UI_Back, Behaviour) { t.Method("LoadHUB", &UI_Back::LoadHUB); }

}  // namespace kage
