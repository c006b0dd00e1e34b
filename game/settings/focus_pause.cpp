/*
 * Pauses the running level through the HUD, after checking in turn the setting, the game state and
 * that a HUD exists; if one fails, nothing changes.
 */
#include "game/settings/focus_pause.h"

#include "engine/core/game_object.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/settings/game_settings.h"

namespace kage {

bool PauseForLostFocus() {
  if (!GameSettings::IsOn(Setting::PauseOnFocusLoss)) return false;
  if (GameConstants::currentGameState != GameState::GamePlay) return false;
  GameObject* o = GameObject::FindWithTag("HUD");
  HUD* hud = o ? o->GetComponent<HUD>() : nullptr;
  if (!hud) return false;
  hud->PauseLevel();
  return true;
}

}  // namespace kage
