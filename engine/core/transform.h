/*
 * Declares the component that places an object in the scene tree and gives it a pose. Only the
 * local position, rotation and scale are stored; world values are computed through the parent
 * links when asked for. Parent and child pointers do not own anything, as the scene owns the
 * objects. The friend classes can edit the links directly, and must then keep parent_, the child
 * lists and the scene's root list consistent themselves.
 */
#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace kage {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform() = default;

  Transform* parent() const { return parent_; }
  // keepWorld: the world pose stays as it was (the default).
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // A live reference: reparenting or reordering children while looping over it invalidates the
  // iteration, so copy it first.
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  Transform* root();
  bool IsChildOf(const Transform* other) const;
  // Child by name, or by "A/B/C" path below this transform.
  Transform* Find(std::string_view path) const;

  Vec3 localPosition() const { return localPosition_; }
  // Stored as given, whereas SetLocalRotation normalizes so that the stored quaternion stays a
  // pure rotation.
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }
  // Derived from the quaternion, so the angles read back may differ from those set while
  // describing the same rotation.
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
  Vec3 lossyScale() const;
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  // The axes come from the world rotation alone, so scale never changes their length.
  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f, math::kUp)); }

  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const;
  Vec3 TransformVector(const Vec3& local) const;
  Mat4 localToWorldMatrix() const;

  void LookAt(const Vec3& target, const Vec3& up = math::kUp);
  void LookAt(const Transform& target, const Vec3& up = math::kUp) { LookAt(target.position(), up); }
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void Translate(const Vec3& delta, Space space = Space::Self);

 private:
  friend class GameObject;
  friend class Scene;
  friend class World;
  friend class Cloner;
  void DetachFromParent();
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  // Null for a root, which is then listed in its scene's rootTransforms_ instead of in a child
  // list.
  Transform* parent_ = nullptr;
  // The order is the sibling order, which Find and scene traversal follow.
  std::vector<Transform*> children_;
};

}  // namespace kage
