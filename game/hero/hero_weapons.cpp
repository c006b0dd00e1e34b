// The hero's weapons: their models and visibility, the select-weapon cycle,
// drawing and putting away. Attacks, arrows and shurikens: hero_combat.cpp.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "game/hero/hero_ctrl.h"
#include "game/hero/hero_models.h"
#include "game/session/hud.h"

namespace kage {
namespace {

constexpr int kWeaponSelectSound = 14;
constexpr float kNextWeaponDelay = 0.65f;  // from a put-away to the next draw of the cycle

// The models of one weapon, its animation bool and how long drawing and putting it away take.
struct WeaponSlot {
  Ref<GameObject> Weapons::*hand;
  Ref<GameObject> Weapons::*holster;
  const char* param;
  float drawTime;
  float putAwayTime;
};
constexpr WeaponSlot kSlots[kWeaponStateCount] = {
    {nullptr, nullptr, nullptr, 0.0f, 0.0f},
    {&Weapons::sword_Hand, &Weapons::sword_Holster, "Sword", 0.3f, 0.3f},
    {&Weapons::bow_Hand, &Weapons::bow_Holster, "Bow", 0.3f, 0.6f},
    {&Weapons::rifle_Hand, &Weapons::rifle_Holster, "Rifle", 0.3f, 0.9f},
    {&Weapons::pistol_Hand, &Weapons::pistol_Holster, "Pistol", 0.2f, 0.6f},
};

const WeaponSlot* SlotOf(WeaponState w) {
  const auto i = static_cast<std::int32_t>(w);
  return i > 0 && i < kWeaponStateCount ? &kSlots[i] : nullptr;
}

// What each selection shows (1), hides (0) or leaves alone (-1).
enum Model { kSwordHand, kSwordHolster, kScabbard, kBowHand, kBowHolster, kQuiver, kRifleHand, kRifleHolster,
             kPistolHand, kPistolHolster, kArrowChild, kModelCount };
constexpr std::int8_t kVisibility[kWeaponStateCount][kModelCount] = {
    /* None   */ {0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0},
    /* Sword  */ {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    /* Bow    */ {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1},
    /* Rifle  */ {0, 0, -1, 0, 0, 0, 0, 1, 0, 0, -1},
    /* Pistol */ {0, 0, -1, 0, 0, 0, 0, 0, 0, 1, -1},
};

}  // namespace

GameObject* HeroCtrl::Scabbard() const {
  GameObject* holster = weapons.sword_Holster.Get();
  Transform* parent = holster ? holster->transform()->parent() : nullptr;
  return parent ? parent->gameObject() : nullptr;
}

void HeroCtrl::SetWeaponStatus() {
  if (weaponState != WeaponState::None) return;
  for (GameObject* model :
       {weapons.sword_Hand.Get(), weapons.sword_Holster.Get(), Scabbard(), weapons.bow_Hand.Get(),
        weapons.bow_Holster.Get(), weapons.bow_Quiver.Get(), weapons.rifle_Hand.Get(), weapons.rifle_Holster.Get(),
        weapons.pistol_Hand.Get(), weapons.pistol_Holster.Get()})
    SetModelVisible(model, false);
}

void HeroCtrl::ApplyWeaponVisibility(WeaponState selected) {
  GameObject* models[kArrowChild] = {weapons.sword_Hand.Get(),   weapons.sword_Holster.Get(), Scabbard(),
                                     weapons.bow_Hand.Get(),     weapons.bow_Holster.Get(),   weapons.bow_Quiver.Get(),
                                     weapons.rifle_Hand.Get(),   weapons.rifle_Holster.Get(), weapons.pistol_Hand.Get(),
                                     weapons.pistol_Holster.Get()};
  const std::int8_t* row = kVisibility[static_cast<std::int32_t>(selected)];
  for (int m = 0; m < kArrowChild; ++m)
    if (row[m] >= 0) SetModelVisible(models[m], row[m] == 1);
  GameObject* spawn = ArrowPosition.Get();
  if (row[kArrowChild] >= 0 && spawn && spawn->transform()->childCount() > 0)
    spawn->transform()->GetChild(0)->gameObject()->SetActive(row[kArrowChild] == 1);
}

void HeroCtrl::NextWeapon() {
  if (baseState != BaseState::Base || !canNextWeapon) return;
  canNextWeapon = false;
  // Weapons whose holster model is missing are skipped; past the last comes None.
  auto w = static_cast<std::int32_t>(weaponState) + 1;
  while (w < kWeaponStateCount && !(weapons.*kSlots[w].holster)) ++w;
  if (w >= kWeaponStateCount) w = 0;
  weaponState = static_cast<WeaponState>(w);
  ApplyWeaponVisibility(weaponState);
  canNextWeapon = true;
}

void HeroCtrl::SetSwordCollider(bool on) {
  if (GameObject* sword = weapons.sword_Hand.Get())
    if (auto* box = sword->GetComponent<BoxCollider>()) box->SetEnabled(on);
}

bool HeroCtrl::DrawNextWeapon() {
  NextWeapon();
  SetSwordCollider(false);
  return DrawSelectedWeapon();
}

// A climb, a swim or a fall puts the weapon away but keeps it selected; his
// next blow draws it back rather than doing nothing at all.
void HeroCtrl::RedrawOnStrike() {
  if ((!in.doAtk1Down && !in.doAtk2Down) || !canDrawHolster || weaponChangePending) return;
  if (DrawSelectedWeapon()) in.doAtk1Down = in.doAtk2Down = false;
}

bool HeroCtrl::DrawSelectedWeapon() {
  HUD* hud = mHUD.Get();
  const WeaponSlot* slot = SlotOf(weaponState);
  if (slot) {
    StartCoroutine(DrawHolster(slot->drawTime, weapons.*slot->hand, weapons.*slot->holster));
    SetBool(slot->param, true);
    baseState = BaseState::Combat;
    if (weaponState == WeaponState::Sword) {
      SetModelVisible(Scabbard(), true);
      SetSwordCollider(true);
    }
  }
  if (hud) hud->weaponSelected();
  PlaySound(kWeaponSelectSound);
  return slot != nullptr;
}

Routine HeroCtrl::DrawHolster(float sec, Ref<GameObject> on, Ref<GameObject> off) {
  canDrawHolster = false;
  co_await WaitForSeconds{sec};
  SetModelVisible(on.Get(), true);
  SetModelVisible(off.Get(), false);
  canDrawHolster = true;
}

Routine HeroCtrl::JustHolster() {
  const WeaponSlot* slot = SlotOf(weaponState);
  if (!slot) co_return;
  co_await DrawHolster(slot->putAwayTime, weapons.*slot->holster, weapons.*slot->hand);
  if (anim) SetBool(slot->param, false);
}

void HeroCtrl::PutAwayForNextWeapon() {
  if (const WeaponSlot* slot = SlotOf(weaponState)) {
    StartCoroutine(DrawHolster(slot->putAwayTime, weapons.*slot->holster, weapons.*slot->hand));
    SetBool(slot->param, false);
    baseState = BaseState::Base;
  }
  StartCoroutine(showNextWeapon(kNextWeaponDelay));
}

Routine HeroCtrl::showNextWeapon(float delay) {
  weaponChangePending = true;
  if (HUD* hud = mHUD.Get()) hud->HideControls();
  co_await WaitForSeconds{delay};
  // A put-away slower than the pause (the rifle's) is let finish before the next draw.
  while (!canDrawHolster) co_await NextFrame{};
  weaponChangePending = false;
  if (!anim) co_return;
  in.doCombat = true;
  _Base();
}

}  // namespace kage
