#pragma once
// A hit zone: on every collider that deals blows (fists, feet, blades,
// arrows, shurikens). It never detects contacts itself; a contact handler
// that decides a blow landed asks it to strike the body it touched.
#include <cstdint>

#include "engine/core/behaviour.h"

namespace kage {

class GameObject;

class PlayerWeapon : public Behaviour {
 public:
  enum class Weapon : std::int32_t {
    Left_Hand = 0,
    Right_Hand = 1,
    Left_Leg = 2,
    Right_Leg = 3,
    Arrow = 4,
    Surriken = 5,
    Sword = 6,
    Sheild = 7,
  };

  PlayerWeapon();

  // Set on each hit zone in the scene; the game never changes it.
  Weapon currentWeapon = Weapon::Left_Hand;

  void WeaponAttack(GameObject* target);

  // The power a blow of this kind carries, before the target's own rules;
  // -1 for a kind outside the table.
  static int HittingPower(Weapon w);

 private:
  static void AttackEffect(GameObject* target, int pHittingPower, bool isDefend, bool isArrow);
};

}  // namespace kage
