#include "engine/anim/mannequin.h"

#include <string_view>

#include "engine/anim/human_bones.h"
#include "engine/anim/pose.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"

namespace kage {

Mannequin::Mannequin() { SetHooks(kHookNone); }

void Mannequin::Awake() {
  if (applyColors) ApplyColors();
}

void Mannequin::ApplyColors() {
  using B = HumanBodyBones;
  auto paint = [&](B bone, const Color& c) {
    if (Transform* t = BoneBinding::FindBelow(transform(), HumanBoneName(bone)))
      if (auto* r = t->gameObject()->GetComponent<MeshRenderer>()) r->color = c;
  };
  for (B b : {B::Head, B::Neck, B::LeftHand, B::RightHand}) paint(b, skinColor);
  for (B b : {B::Spine, B::Chest, B::LeftUpperArm, B::LeftLowerArm, B::RightUpperArm, B::RightLowerArm})
    paint(b, topColor);
  for (B b : {B::Hips, B::LeftUpperLeg, B::LeftLowerLeg, B::RightUpperLeg, B::RightLowerLeg}) paint(b, bottomColor);
  for (B b : {B::LeftFoot, B::RightFoot}) paint(b, feetColor);
}

std::vector<Rigidbody*> Mannequin::RagdollBodies() const {
  // The bones' own bodies only: things carried on a bone (a sword, a hit zone)
  // may have a body of their own that must not fall away from the hand.
  std::vector<Rigidbody*> out;
  for (int b = 0; b < kHumanBoneCount; ++b)
    if (Transform* t = BoneBinding::FindBelow(transform(), HumanBoneName(static_cast<HumanBodyBones>(b))))
      if (t != transform())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) out.push_back(rb);
  return out;
}

void Mannequin::SetRagdollActive(bool active) {
  ragdollActive_ = active;
  for (Rigidbody* rb : RagdollBodies()) {
    rb->SetKinematic(!active);
    // The body first: a collider switched on under no live body of its own would join the character's.
    if (active) rb->SetEnabled(true);
    for (Collider* c : rb->gameObject()->GetComponents<Collider>()) {
      c->isTrigger = false;
      c->SetEnabled(active);
    }
    if (!active) rb->SetEnabled(false);
  }
}

KAGE_REGISTER(Mannequin, Behaviour) {
  t.Field("applyColors", &Mannequin::applyColors);
  t.Field("skinColor", &Mannequin::skinColor);
  t.Field("topColor", &Mannequin::topColor);
  t.Field("bottomColor", &Mannequin::bottomColor);
  t.Field("feetColor", &Mannequin::feetColor);
  t.ReadOnly("ragdollActive", &Mannequin::ragdollActive);
  t.Method("SetRagdollActive", &Mannequin::SetRagdollActive);
}

}  // namespace kage
