// The animator's IK pass: goals, look-at and body position, solved on the written pose.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"

namespace kage {
namespace {

struct Limb {
  HumanBodyBones upper, lower, end;
  bool leg;
};

// Indexed by the goal's integer value, like goals_, so the rows must keep the order of
// AvatarIKGoal.
constexpr Limb kLimbs[kIKGoalCount] = {
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot, true},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot, true},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand, false},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand, false},
};

// Turns a goal into an index for goals_ and kLimbs, or -1 when out of range; setters then do
// nothing and getters return a neutral value.
int GoalIndex(AvatarIKGoal goal) {
  const int g = static_cast<int>(goal);
  return g >= 0 && g < kIKGoalCount ? g : -1;
}

// The finite check comes first because clamp would let NaN through. An infinite weight also
// becomes 0, not 1.
float Weight(float w) { return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  if (int g = GoalIndex(goal); g >= 0) goals_[g].positionWeight = Weight(weight);
}

float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
  const int g = GoalIndex(goal);
  return g >= 0 ? goals_[g].positionWeight : 0.0f;
}

void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& position) {
  if (int g = GoalIndex(goal); g >= 0) {
    goals_[g].position = position;
    // SolveIK skips a goal without this flag, so a weight set alone does not drag the limb to a
    // default position.
    goals_[g].hasPosition = true;
  }
}

// Until a goal is set, this reads the end bone itself, so an OnAnimatorIK handler can take the
// animated foot position and offset it.
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
  const int g = GoalIndex(goal);
  if (g < 0) return Vec3(0.0f);
  if (goals_[g].hasPosition) return goals_[g].position;
  Transform* end = GetBoneTransform(kLimbs[g].end);
  return end ? end->position() : Vec3(0.0f);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  if (int g = GoalIndex(goal); g >= 0) goals_[g].rotationWeight = Weight(weight);
}

float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
  const int g = GoalIndex(goal);
  return g >= 0 ? goals_[g].rotationWeight : 0.0f;
}

void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& rotation) {
  if (int g = GoalIndex(goal); g >= 0) {
    // Normalised here because SolveIK feeds it straight to Slerp.
    goals_[g].rotation = glm::normalize(rotation);
    goals_[g].hasRotation = true;
  }
}

Quat Animator::GetIKRotation(AvatarIKGoal goal) const {
  const int g = GoalIndex(goal);
  if (g < 0) return Quat(1, 0, 0, 0);
  if (goals_[g].hasRotation) return goals_[g].rotation;
  Transform* end = GetBoneTransform(kLimbs[g].end);
  return end ? end->rotation() : Quat(1, 0, 0, 0);
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  lookWeight_ = Weight(weight);
  lookBody_ = Weight(bodyWeight);
  lookHead_ = Weight(headWeight);
  lookEyes_ = Weight(eyesWeight);
  lookClamp_ = Weight(clampWeight);
}

void Animator::SetLookAtPosition(const Vec3& position) { lookPosition_ = position; }

// Falls back from the value set for this pass to the hips, then to the animator's own transform,
// then to the origin.
Vec3 Animator::bodyPosition() const {
  if (hasBodyPosition_) return bodyPosition_;
  Transform* hips = GetBoneTransform(HumanBodyBones::Hips);
  return hips ? hips->position() : (transform() ? transform()->position() : Vec3(0.0f));
}

void Animator::SetBodyPosition(const Vec3& position) {
  bodyPosition_ = position;
  hasBodyPosition_ = true;
}

Quat Animator::bodyRotation() const {
  if (hasBodyRotation_) return bodyRotation_;
  Transform* hips = GetBoneTransform(HumanBodyBones::Hips);
  return hips ? hips->rotation() : (transform() ? transform()->rotation() : Quat(1, 0, 0, 0));
}

void Animator::SetBodyRotation(const Quat& rotation) {
  bodyRotation_ = glm::normalize(rotation);
  hasBodyRotation_ = true;
}

// Works from the root outwards: hips, then spine to head, then limbs. Each stage moves the bones
// that hang below it, so a limb solved earlier would be pulled off its goal again.
void Animator::SolveIK() {
  if (Transform* hips = Bone(HumanBodyBones::Hips)) {
    if (hasBodyRotation_) hips->SetRotation(bodyRotation_);
    if (hasBodyPosition_) hips->SetPosition(bodyPosition_);
  }
  if (lookWeight_ > 0.0f) {
    IKSolver::LookAt w;
    w.weight = lookWeight_;
    w.bodyWeight = lookBody_;
    w.headWeight = lookHead_;
    w.clampWeight = lookClamp_;
    IKSolver::LookAtTarget(Bone(HumanBodyBones::Spine), Bone(HumanBodyBones::Chest), Bone(HumanBodyBones::Neck),
                           Bone(HumanBodyBones::Head), lookPosition_, w);
  }
  const Vec3 forward = transform()->forward();
  for (int g = 0; g < kIKGoalCount; ++g) {
    const IKGoal& goal = goals_[g];
    Transform* upper = Bone(kLimbs[g].upper);
    Transform* lower = Bone(kLimbs[g].lower);
    Transform* end = Bone(kLimbs[g].end);
    // A rig without all three bones of a limb skips that limb, its rotation goal included.
    if (!upper || !lower || !end) continue;
    if (goal.positionWeight > 0.0f && goal.hasPosition) {
      // The weight moves the target, not the solved result: with the hand at height 1, the goal at
      // 2 and weight 0.25, the solver reaches for 1.25.
      const Vec3 target = math::Lerp(end->position(), goal.position, goal.positionWeight);
      // Knees bend forward, elbows back.
      IKSolver::TwoBone(*upper, *lower, *end, target, kLimbs[g].leg ? forward : -forward);
    }
    // Comes after TwoBone, since bending the limb also turns the bone at its end.
    if (goal.rotationWeight > 0.0f && goal.hasRotation)
      end->SetRotation(math::Slerp(end->rotation(), goal.rotation, goal.rotationWeight));
  }
}

}  // namespace kage
