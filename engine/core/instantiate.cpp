/*
 * Copies object trees in two passes: objects and components are made first and recorded in a map
 * from original to copy, then fields are copied and references translated through that map. The
 * second pass has to wait because a field may point at an object made later in the walk. CloneTree
 * stops there. Instantiate builds the copy in a staging scene, moves it to its target, places it
 * and only then lets it wake.
 */
#include "engine/core/instantiate.h"

#include <unordered_map>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {

// Reaches into the object model to build copies before they can wake.
class Cloner {
 public:
  using Remap = std::unordered_map<const Object*, Object*>;
  // A copied pair whose fields Clone has still to fill in.
  struct PendingComponent {
    const Component* from;
    Component* to;
  };

  static GameObject* CopyObjects(const GameObject& src, Scene& dst, Transform* parent, Remap& map,
                                 std::vector<PendingComponent>& comps) {
    GameObject* copy = dst.CreateObject(src.name, parent);
    copy->tag = src.tag;
    copy->layer = src.layer;
    Transform* t = copy->transform();
    t->SetLocalPosition(src.transform()->localPosition());
    t->SetLocalRotation(src.transform()->localRotation());
    t->SetLocalScale(src.transform()->localScale());
    map[&src] = copy;
    map[src.transform()] = t;
    for (const auto& c : src.components()) {
      if (c->IsMarkedForDestroy()) continue;
      const TypeInfo* type = c->Type();
      if (!type || !type->factory) {
        Log::Warning("{}: a component of an unregistered type was not copied", src.Path());
        continue;
      }
      // Attach wakes behaviours in a running scene, so dst must not be running if fields are to be
      // set before hooks run.
      Component* nc = copy->Attach(type->factory());
      // Components skipped above never enter the map, so references to them keep pointing at the
      // original.
      map[c.get()] = nc;
      comps.push_back({c.get(), nc});
    }
    for (Transform* child : src.transform()->children()) CopyObjects(*child->gameObject(), dst, t, map, comps);
    // Set directly, not through SetActive, so nothing wakes; Clone works out the hierarchy flags
    // once the tree is complete.
    copy->activeSelf_ = src.activeSelf();
    return copy;
  }

  // Lists are handled recursively, so nested references change too. A reference to something
  // outside the copied tree is not in the map and stays as it was.
  static void RemapValue(Value& v, const Remap& map) {
    if (v.kind == Value::Kind::Object) {
      if (auto it = map.find(v.object); it != map.end()) v.object = it->second;
    } else if (v.kind == Value::Kind::List) {
      for (auto& e : v.list) RemapValue(e, map);
    }
  }

  static GameObject* Clone(const GameObject& original, Scene& dst, Transform* parent) {
    Remap map;
    std::vector<PendingComponent> comps;
    GameObject* root = CopyObjects(original, dst, parent, map, comps);
    for (auto& [from, to] : comps) {
      const TypeInfo* type = from->Type();
      for (const FieldInfo* f : type->AllFields()) {
        if (f->readOnly) continue;
        Value v = f->get(from);
        RemapValue(v, map);
        std::string err;
        // A field that cannot be set is logged, and the remaining fields are still copied.
        if (!f->set(to, v, err)) Log::Warning("{}: {}.{} not copied: {}", root->Path(), type->name, f->name, err);
      }
    }
    Transform* p = root->transform()->parent();
    root->SetHierarchyFlag(p ? p->gameObject()->activeInHierarchy() : true);
    return root;
  }

  // Built in a staging scene that never runs, then moved in and woken as one tree.
  static GameObject* Instantiate(const GameObject& original, Transform* parent, const Vec3* position,
                                 const Quat* rotation) {
    World* w = World::Current();
    if (!w) return nullptr;
    Scene* target = parent ? parent->gameObject()->scene() : w->sceneManager().activeScene();
    Scene staging("staging");
    // No parent is passed, so a copy meant to go under its own original cannot lengthen the child
    // lists being walked.
    GameObject* copy = Clone(original, staging, nullptr);
    copy->MoveToScene(target, parent == nullptr);
    Transform* t = copy->transform();
    if (parent) {
      // The link is made by hand, so the structure version has to be moved on here as well.
      t->parent_ = parent;
      parent->children_.push_back(t);
      GameObject::NoteStructureChange();
    }
    // Placed before waking, so hooks see the final position. With null, the copied local values
    // stay and now apply relative to the new parent.
    if (position) t->SetPosition(*position);
    if (rotation) t->SetRotation(*rotation);
    // Clone computed the flags as for a root; under an inactive parent they all have to become
    // false.
    copy->SetHierarchyFlag(parent ? parent->gameObject()->activeInHierarchy() : true);
    if (copy->activeInHierarchy()) w->ActivateSubtree(*copy);
    return copy;
  }
};

GameObject* CloneTree(const GameObject& original, Scene& dst, Transform* parent) {
  return Cloner::Clone(original, dst, parent);
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  return Cloner::Instantiate(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  return Cloner::Instantiate(original, parent, &position, &rotation);
}

}  // namespace kage
