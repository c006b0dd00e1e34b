/*
 * Defines the node of the scene tree: it owns its components, holds its transform by value and
 * answers typed searches over itself, its descendants or its ancestors. The searches use
 * dynamic_cast, so T may be a base class, and they pass over components marked for destruction.
 * Downward searches stop at inactive objects unless told otherwise, while the upward one ignores
 * activity.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace kage {

class Scene;
class Behaviour;

class GameObject final : public Object {
 public:
  // Find and Path read this directly, so a rename needs no other update. Names need not be unique.
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  ~GameObject() override;

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivation disables the subtree's behaviours and stops their routines.
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool IsMarkedForDestroy() const { return markedForDestroy_; }

  // "/Root/Child" path from the scene root, for logs and the automation driver.
  std::string Path() const;

  // The component may wake inside Attach, so fields set through the returned pointer can come too
  // late for its first hooks; constructor arguments are there in time.
  template <typename T, typename... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* Attach(std::unique_ptr<Component> c);

  template <typename T>
  T* GetComponent() const {
    // Attach order decides which of several matches is returned.
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsMarkedForDestroy()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsMarkedForDestroy()) out.push_back(t);
    return out;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive object has no active descendants, so the whole branch can be skipped.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    // Starts at this object, so its own component is found before an ancestor's.
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Creates an empty object in the active scene (or under parent).
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // Active objects only; the persistent scene is searched after the active one.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Moves on whenever any object gains a component or a transform gains, loses
  // or reorders children, so caches of a subtree's contents know to rebuild.
  static uint64_t StructureVersion() { return structureVersion_; }
  static void NoteStructureChange() { ++structureVersion_; }

 private:
  // Starts at 1, so a cache that has remembered 0 counts as stale on its first check.
  static inline uint64_t structureVersion_ = 1;
  friend class Scene;
  friend class Transform;
  friend class World;
  friend class SceneManager;
  friend class Cloner;
  explicit GameObject(Scene* scene, std::string name);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsMarkedForDestroy()) out.push_back(t);
    for (Transform* c : transform_.children()) c->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  void RefreshActiveInHierarchy(bool wasActive);
  void SetHierarchyFlag(bool parentActive);
  void MoveToScene(Scene* scene, bool asRoot = true);

  // Held by value in an object that cannot be copied, so its address stays fixed and other
  // transforms can point at it.
  Transform transform_;
  Scene* scene_ = nullptr;
  // Owned through pointers, so a Component* survives growth of the vector. Iterators do not:
  // adding a component during a loop over components() breaks that loop.
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  // Cached from activeSelf_ and the parent's own value; after a change to either, SetHierarchyFlag
  // has to run again for the subtree.
  bool activeInHierarchy_ = true;
  bool markedForDestroy_ = false;
  size_t sceneIndex_ = 0;
};

// Defined here because the body needs the complete GameObject. A component that is not attached
// has no owner and gets null.
template <typename T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace kage
