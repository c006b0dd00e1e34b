/*
 * While play is on, watches the hero's health and, when it has fallen far enough, brings up the
 * display's health pack button and counts the offer against `packs`.
 */
#include "game/session/health_pack_offer.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {

HealthPackOffer::HealthPackOffer() { SetHooks(kHookUpdate); }

void HealthPackOffer::Update() {
  if (offers_ >= packs || GameConstants::currentGameState != GameState::GamePlay) return;
  if (!hud_)
    if (GameObject* o = GameObject::FindWithTag("HUD")) hud_ = o->GetComponent<HUD>();
  HUD* hud = hud_.Get();
  const HeroCtrl* hero = hud ? hud->playerController() : nullptr;
  if (!hero || hero->isDied || hud->healthPackOffered()) return;
  // The limit itself counts as low enough: with 100 full health and the default 0.35, 36 brings no
  // offer and 34 does.
  if (static_cast<float>(hero->currentHealth) > healthFraction * static_cast<float>(hero->getTotalHealth())) return;
  ++offers_;
  hud->showHealPackButton();
}

KAGE_REGISTER(HealthPackOffer, Behaviour) {
  t.Field("healthFraction", &HealthPackOffer::healthFraction)
      .Field("packs", &HealthPackOffer::packs)
      .ReadOnly("offers", &HealthPackOffer::offers);
}

}  // namespace kage
