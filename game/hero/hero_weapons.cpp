// The hero's weapons. For now only the start-up: the cycle, draws, holsters,
// attacks, arrows and shurikens come with combat.
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "game/hero/hero_ctrl.h"

namespace kage {
namespace {

// Showing and hiding a model switches its renderer; the object stays in place.
void SetModelVisible(GameObject* model, bool visible) {
  if (!model) return;
  for (MeshRenderer* r : model->GetComponents<MeshRenderer>()) r->SetEnabled(visible);
}

}  // namespace

void HeroCtrl::SetWeaponStatus() {
  if (weaponState != WeaponState::None) return;
  GameObject* holster = weapons.sword_Holster.Get();
  Transform* scabbard = holster ? holster->transform()->parent() : nullptr;
  for (GameObject* model :
       {weapons.sword_Hand.Get(), holster, scabbard ? scabbard->gameObject() : nullptr, weapons.bow_Hand.Get(),
        weapons.bow_Holster.Get(), weapons.bow_Quiver.Get(), weapons.rifle_Hand.Get(), weapons.rifle_Holster.Get(),
        weapons.pistol_Hand.Get(), weapons.pistol_Holster.Get()})
    SetModelVisible(model, false);
}

}  // namespace kage
