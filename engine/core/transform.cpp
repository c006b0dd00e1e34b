/*
 * Keeps each object's pose relative to its parent and works out world values by walking the parent
 * chain on every call, with no cache to invalidate. World setters convert into the parent's space
 * and store only local values, so moving a parent carries its children along. Hierarchy edits keep
 * two sides in step: the parent pointer, and the child list or the scene's root list that holds
 * this transform. They also call GameObject::NoteStructureChange. The registration at the end
 * exposes the pose to access by name.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace kage {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

// The index is a linear search in the parent's child list, or in the scene's root list for a root.
// A transform found in neither reports 0.
int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : gameObject()->scene()->RootTransforms();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : gameObject()->scene()->rootTransforms_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // Removed before clamping, so the index refers to the list without this transform. Moving A to 2
  // in [A, B, C] gives [B, C], then [B, C, A]; an index of 9 clamps to 2 and ends the same.
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  GameObject::NoteStructureChange();
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself, which lets SetParent reject parenting to itself with
// the same test as a deeper cycle.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  // The end of the recursion: once the path is used up, the transform reached is the result. It
  // also means an empty path finds the transform itself.
  if (path.empty()) return const_cast<Transform*>(this);
  size_t slash = path.find('/');
  std::string_view part = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // Siblings may share a name: try each in order, so the first full match wins.
  for (Transform* c : children_)
    if (c->gameObject()->name == part)
      if (Transform* found = c->Find(rest)) return found;
  return nullptr;
}

// Leaves the transform in no list at all, so the caller must link it to a new parent or to the
// roots afterwards.
void Transform::DetachFromParent() {
  GameObject::NoteStructureChange();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    parent_ = nullptr;
  } else if (gameObject() && gameObject()->scene()) {
    auto& r = gameObject()->scene()->rootTransforms_;
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
  }
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // The world pose is read while the old parent is still linked; after detaching, the same calls
  // would give different values.
  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  GameObject* go = gameObject();
  bool wasActive = go->activeInHierarchy();
  DetachFromParent();
  // The scene changes while the transform is detached, so the root list used below is that of the
  // new scene.
  if (parent && parent->gameObject()->scene() != go->scene()) go->MoveToScene(parent->gameObject()->scene(), false);
  parent_ = parent;
  if (parent)
    parent->children_.push_back(this);
  else
    go->scene()->rootTransforms_.push_back(this);
  GameObject::NoteStructureChange();
  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
    // Divides out the new parent's scale per axis: world scale 6 under a parent of scale 2 stores
    // 3. Where the parent's scale is 0 the world scale is stored as it is, avoiding a division by
    // zero.
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1.0f);
    localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z);
  }
  // Needs the state from before the move, since the new parent may switch the object on or off.
  go->RefreshActiveInHierarchy(wasActive);
}

void Transform::SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(const Vec3& p) { localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quat Transform::rotation() const {
  // Normalized at each level, so rounding error does not build up along a deep chain.
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quat& q) {
  // Undoes the parent's world rotation first, so that composing it again in rotation() gives q.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// The order of the two calls does not matter, because each conversion depends only on the parent.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

// A per-axis product that ignores rotation, so it is only approximate when a rotated child sits
// under a non-uniformly scaled parent.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::TransformPoint(const Vec3& local) const {
  // Scale, then rotate, then translate. With position (5,0,0), scale 2 and no rotation, local
  // (1,0,0) becomes (7,0,0) in the parent's space.
  Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  // Ancestors are undone from the root downwards, then this transform in reverse order: (7,0,0)
  // minus (5,0,0), divided by 2, is (1,0,0) again. An axis with zero scale cannot be inverted and
  // yields 0.
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = glm::inverse(localRotation_) * (p - localPosition_);
  return {localScale_.x != 0 ? p.x / localScale_.x : 0, localScale_.y != 0 ? p.y / localScale_.y : 0,
          localScale_.z != 0 ? p.z / localScale_.z : 0};
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

// Applies rotation and scale but no position, so it suits offsets; TransformDirection applies
// rotation alone.
Vec3 Transform::TransformVector(const Vec3& local) const {
  Vec3 v = localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformVector(v) : v;
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 m =
      glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  // The parent's matrix goes on the left, so a point meets the local transform first, as in
  // TransformPoint.
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  // A target at almost the same position gives no usable direction, so the rotation is left alone.
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}

void Transform::Rotate(const Vec3& e, Space space) {
  Quat q = math::Euler(e);
  // Multiplying on the right turns about the object's own axes; multiplying the world rotation on
  // the left turns about the world's axes.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
  Quat q = math::AngleAxis(degrees, axis);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = math::AngleAxis(degrees, axis);
  // Swings the offset from the point and then turns the object by the same amount. At (1,0,0), 180
  // degrees about Y through the origin leads to (-1,0,0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::Translate(const Vec3& delta, Space space) {
  // Self space uses only the rotation, so a scaled object still moves by the full length of delta.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

// Rotations read and write as Euler degrees (the rotation field type); the
// *EulerAngles fields say the same in plain vectors.
KAGE_REGISTER(Transform, void) {
  using T = Transform;
  // Access by name goes through the same getters and setters as code, so writing position still
  // converts to local space. Derived values with no setter here are read-only.
  t.NotAddable()
      .Property("position", &T::position, &T::SetPosition)
      .Property("localPosition", &T::localPosition, &T::SetLocalPosition)
      .Property("rotation", &T::rotation, &T::SetRotation)
      .Property("localRotation", &T::localRotation, &T::SetLocalRotation)
      .Property("eulerAngles", &T::eulerAngles, &T::SetEulerAngles)
      .Property("localEulerAngles", &T::localEulerAngles, &T::SetLocalEulerAngles)
      .Property("localScale", &T::localScale, &T::SetLocalScale)
      .ReadOnly("lossyScale", &T::lossyScale)
      .ReadOnly("forward", &T::forward)
      .ReadOnly("right", &T::right)
      .ReadOnly("up", &T::up)
      .ReadOnly("childCount", &T::childCount);
}

}  // namespace kage
