/*
 * Looks up a bone's object name in a table that must keep the enum's order; LastBone and values
 * outside the range give an empty name.
 */
#include "engine/anim/human_bones.h"

namespace kage {

std::string_view HumanBoneName(HumanBodyBones bone) {
  static constexpr std::string_view kNames[kHumanBoneCount] = {
      "hips",         "spine",    "chest",         "neck",          "head",      "leftUpperArm",
      "leftLowerArm", "leftHand", "rightUpperArm", "rightLowerArm", "rightHand", "leftUpperLeg",
      "leftLowerLeg", "leftFoot", "rightUpperLeg", "rightLowerLeg", "rightFoot",
  };
  int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view{};
}

}  // namespace kage
