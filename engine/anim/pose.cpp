/*
 * Blends sampled clips into local bone poses and writes them to the scene. BoneBinding gives each
 * name an index, and Pose and PoseBlender keep arrays that share it. The calls go SetRest, then
 * Begin, AddClip and ApplyTo for each layer, and Write last. Clips have to be bound before SetRest
 * and Begin, which size the arrays to the binding; bones bound later are skipped until those run
 * again.
 */
#include "engine/anim/pose.h"

#include <algorithm>

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"

namespace kage {

// Indices handed out earlier mean nothing after this, so clips must be bound again.
void BoneBinding::Reset(Transform* root) {
  root_ = root;
  bones_.clear();
}

// Direct children are checked before any deeper object, so a near match wins over one nested under
// an earlier sibling.
Transform* BoneBinding::FindBelow(Transform* root, std::string_view name) {
  if (!root) return nullptr;
  for (Transform* c : root->children())
    if (c->gameObject()->name == name) return c;
  for (Transform* c : root->children())
    if (Transform* t = FindBelow(c, name)) return t;
  return nullptr;
}

int BoneBinding::Bind(std::string_view name) {
  // A failed lookup keeps its entry too, so a missing name is not searched for again, and an
  // object added under that name later stays unbound until Reset.
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return bones_[i].transform ? static_cast<int>(i) : -1;
  Transform* root = root_.Get();
  Transform* t = nullptr;
  if (root) {
    if (name.empty())
      t = root;
    else if (name.find('/') != std::string_view::npos)
      t = root->Find(name);
    else
      t = FindBelow(root, name);
  }
  Entry e;
  e.name = std::string(name);
  e.transform = t;
  e.isRoot = t && t == root;
  if (t) {
    e.restPosition = t->localPosition();
    e.restRotation = t->localRotation();
  }
  bones_.push_back(std::move(e));
  return t ? static_cast<int>(bones_.size()) - 1 : -1;
}

std::vector<int> BoneBinding::BindClip(const AnimationClip& clip) {
  std::vector<int> out(clip.tracks.size());
  for (size_t k = 0; k < clip.tracks.size(); ++k) out[k] = Bind(clip.tracks[k].bone);
  return out;
}

void Pose::SetRest(const BoneBinding& binding) {
  const auto n = static_cast<size_t>(binding.size());
  rotations.resize(n);
  positions.resize(n);
  touched.assign(n, 0);
  for (int i = 0; i < binding.size(); ++i) {
    rotations[static_cast<size_t>(i)] = binding.restRotation(i);
    positions[static_cast<size_t>(i)] = binding.restPosition(i);
  }
}

void Pose::Write(const BoneBinding& binding) const {
  const int n = std::min(binding.size(), static_cast<int>(rotations.size()));
  for (int i = 0; i < n; ++i) {
    Transform* t = binding.bone(i);
    if (!t) continue;
    const auto k = static_cast<size_t>(i);
    const bool root = binding.isRoot(i);
    if (!root || (touched[k] & kRotation)) t->SetLocalRotation(rotations[k]);
    if (!root || (touched[k] & kPosition)) t->SetLocalPosition(positions[k]);
  }
}

void PoseBlender::Begin(const BoneBinding& binding) {
  // Only the address is kept, so the binding has to outlive the AddClip calls that follow.
  binding_ = &binding;
  sums_.assign(static_cast<size_t>(binding.size()), Sum{});
}

void PoseBlender::AddClip(const AnimationClip& clip, const std::vector<int>& tracks, float time, float weight) {
  if (weight <= 0.0f || !binding_) return;
  const size_t n = std::min(tracks.size(), clip.tracks.size());
  for (size_t k = 0; k < n; ++k) {
    const int b = tracks[k];
    if (b < 0 || static_cast<size_t>(b) >= sums_.size()) continue;
    const auto& tr = clip.tracks[k];
    Sum& s = sums_[static_cast<size_t>(b)];
    if (!tr.rotations.empty()) {
      Quat q = clip.SampleRotation(tr, time);
      // Sum on one hemisphere so opposite signs of the same rotation do not cancel.
      if (glm::dot(q, binding_->restRotation(b)) < 0.0f) q = -q;
      s.rotation += Vec4(q.x, q.y, q.z, q.w) * weight;
      s.rotationWeight += weight;
    }
    if (!tr.positions.empty()) {
      s.position += clip.SamplePosition(tr, time) * weight;
      s.positionWeight += weight;
    }
  }
}

void PoseBlender::ApplyTo(Pose& pose, float layerWeight) const {
  layerWeight = std::clamp(layerWeight, 0.0f, 1.0f);
  if (layerWeight <= 0.0f) return;
  const size_t n = std::min(sums_.size(), pose.rotations.size());
  for (size_t i = 0; i < n; ++i) {
    const Sum& s = sums_[i];
    if (s.rotationWeight > 0.0f) {
      const float len = glm::length(s.rotation);
      // Rotations that cancel out leave no direction to normalise, so the bone keeps what the pose
      // had.
      if (len > 1e-8f) {
        const Vec4 v = s.rotation / len;
        const Quat q(v.w, v.x, v.y, v.z);
        // One clip at weight 0.3 in a full layer gives 0.3, so 0.7 of the pose below stays;
        // weights summing to 1.2 count as 1.
        const float c = std::min(1.0f, s.rotationWeight) * layerWeight;
        pose.rotations[i] = c >= 0.9999f ? q : math::Lerp(pose.rotations[i], q, c);
        pose.touched[i] |= Pose::kRotation;
      }
    }
    if (s.positionWeight > 0.0f) {
      // Dividing by the weight gives the clips' average: 4 and 8 at 0.25 each sum to 3, and 3 /
      // 0.5 is 6.
      const Vec3 p = s.position / s.positionWeight;
      const float c = std::min(1.0f, s.positionWeight) * layerWeight;
      pose.positions[i] = c >= 0.9999f ? p : pose.positions[i] + (p - pose.positions[i]) * c;
      pose.touched[i] |= Pose::kPosition;
    }
  }
}

}  // namespace kage
