#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace kage {

class AnimationClip;

// The bones an animated object drives, found once by name below it, each with
// the local pose it had when first bound: the rest pose that bones no clip
// keys return to.
class BoneBinding {
 public:
  void Reset(Transform* root);
  Transform* root() const { return root_.Get(); }

  // Index of the bone, binding it on first use; -1 when there is no such object.
  // An empty name is the animated object itself; "A/B" is a path below it;
  // any other name is the first object of that name below it, depth first.
  int Bind(std::string_view name);
  // Bone index of each of the clip's tracks (-1 for bones this object lacks).
  std::vector<int> BindClip(const AnimationClip& clip);

  int size() const { return static_cast<int>(bones_.size()); }
  Transform* bone(int i) const { return bones_[static_cast<size_t>(i)].transform.Get(); }
  bool isRoot(int i) const { return bones_[static_cast<size_t>(i)].isRoot; }
  const Vec3& restPosition(int i) const { return bones_[static_cast<size_t>(i)].restPosition; }
  const Quat& restRotation(int i) const { return bones_[static_cast<size_t>(i)].restRotation; }

  static Transform* FindBelow(Transform* root, std::string_view name);

 private:
  struct Entry {
    std::string name;
    Ref<Transform> transform;
    Vec3 restPosition{0.0f};
    Quat restRotation{1, 0, 0, 0};
    bool isRoot = false;
  };
  Ref<Transform> root_;
  std::vector<Entry> bones_;
};

// Local rotations and positions of every bound bone.
struct Pose {
  static constexpr uint8_t kRotation = 1;
  static constexpr uint8_t kPosition = 2;
  std::vector<Quat> rotations;
  std::vector<Vec3> positions;
  std::vector<uint8_t> touched;  // kRotation | kPosition: some layer keyed the bone this update

  void SetRest(const BoneBinding& binding);
  // Bones below the animated object are written every time (rest where nothing
  // keys them); the object itself only where a clip keys it.
  void Write(const BoneBinding& binding) const;
};

// The weighted sum of sampled clips within one layer, laid over a pose.
class PoseBlender {
 public:
  void Begin(const BoneBinding& binding);
  // time in clip seconds; tracks from BoneBinding::BindClip.
  void AddClip(const AnimationClip& clip, const std::vector<int>& tracks, float time, float weight);
  // A bone's share of the layer is the weight its clips gave it (a cross-fade
  // into a clip that does not key it leaves part of what lies below).
  void ApplyTo(Pose& pose, float layerWeight) const;

 private:
  struct Sum {
    Vec4 rotation{0.0f};
    Vec3 position{0.0f};
    float rotationWeight = 0.0f;
    float positionWeight = 0.0f;
  };
  const BoneBinding* binding_ = nullptr;
  std::vector<Sum> sums_;
};

}  // namespace kage
