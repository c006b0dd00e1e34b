#pragma once
// What a body that takes thrown weapons does when one runs into it: the
// arrow's or shuriken's hit zone strikes the body, and the projectile is gone
// at the end of the frame so it cannot strike twice.
namespace kage {

class GameObject;
struct Collision;

// False when the other side of the contact is no projectile (not tagged
// "Weapon") or one already spent this frame.
bool TakeProjectile(const Collision& collision, GameObject& target);

}  // namespace kage
