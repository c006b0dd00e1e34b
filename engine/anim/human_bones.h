#pragma once
#include <cstdint>
#include <string_view>

namespace kage {

// The named bones of a mannequin. Every character skeleton uses these names,
// so IK and game code can find a bone without knowing the template.
enum class HumanBodyBones : int32_t {
  Hips = 0,
  Spine,
  Chest,
  Neck,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  LastBone,
};

constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

// Goals the IK pass can pull a limb end towards.
enum class AvatarIKGoal : int32_t { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

constexpr int kIKGoalCount = 4;

// Object name of a bone in the mannequin ("hips", "leftUpperLeg", "head", ...).
std::string_view HumanBoneName(HumanBodyBones bone);

}  // namespace kage
