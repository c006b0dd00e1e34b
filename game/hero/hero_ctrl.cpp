#include "game/hero/hero_ctrl.h"

#include "engine/anim/animator_controller.h"
#include "engine/core/type_registry.h"
#include "game/audio/sound_manager.h"
#include "game/session/hud.h"

namespace kage {

HeroCtrl::HeroCtrl() = default;
HeroCtrl::~HeroCtrl() = default;

HUD* HeroCtrl::getHUD() const { return mHUD.Get(); }
SoundManager* HeroCtrl::soundManager() const { return mSoundManager.Get(); }

void HeroCtrl::Start() {}
void HeroCtrl::FixedUpdate() {}
void HeroCtrl::LateUpdate() {}
void HeroCtrl::OnAnimatorMove() {}
void HeroCtrl::OnTriggerEnter(Collider&) {}
void HeroCtrl::OnTriggerExit(Collider&) {}
void HeroCtrl::ResetPlayerAllStates() {}

KAGE_REGISTER(HeroCtrl, Behaviour) {
  t.Field("maxArrowContains", &HeroCtrl::maxArrowContains)
      .Field("maxSurrikenContains", &HeroCtrl::maxSurrikenContains)
      .Field("currentHealth", &HeroCtrl::currentHealth)
      .Field("mHUD", &HeroCtrl::mHUD);
}

}  // namespace kage
