/*
 * Keeps objects' active flags, components and scene membership consistent, and finds objects by
 * name or tag. A change of activeSelf_ first flows down the tree as cached activeInHierarchy_
 * flags, and only then does the current World activate or deactivate the subtree. That last step
 * needs a running scene; otherwise just the flags change. Creation and lookup go through
 * World::Current() and give null or an empty list without one.
 */
#include "engine/core/game_object.h"

#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"

namespace kage {

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {
  // transform_ is a member, not an entry in components_, so Attach never sets its owner.
  transform_.gameObject_ = this;
}

GameObject::~GameObject() {
  // Components first: their destructors may still look at the transform.
  components_.clear();
  transform_.gameObject_ = nullptr;
}

std::string GameObject::Path() const {
  // Sized first and filled from the end: prepending name by name costs the
  // square of the depth.
  size_t size = 0;
  for (const Transform* t = &transform_; t; t = t->parent()) size += 1 + t->gameObject()->name.size();
  std::string path(size, '/');
  for (const Transform* t = &transform_; t; t = t->parent()) {
    const std::string& n = t->gameObject()->name;
    // For child BC under root A the size is 5: BC goes in at 3 and A at 1, which leaves the
    // slashes at 2 and 0.
    size -= n.size();
    path.replace(size, n.size(), n);
    --size;
  }
  return path;
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  NoteStructureChange();
  // Added to a live object: wakes at once, as objects made at run time do.
  if (auto* b = raw->AsBehaviour(); b && scene_ && scene_->running() && activeInHierarchy_) {
    if (World* w = World::Current()) w->ActivateSubtree(*this);
  }
  return raw;
}

// Only flags change here; no behaviour is told. An object whose own switch is on still gets false
// under an inactive parent, and so does everything below it.
void GameObject::SetHierarchyFlag(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (Transform* c : transform_.children()) c->gameObject()->SetHierarchyFlag(activeInHierarchy_);
}

void GameObject::RefreshActiveInHierarchy(bool wasActive) {
  Transform* p = transform_.parent();
  SetHierarchyFlag(p ? p->gameObject()->activeInHierarchy() : true);
  // wasActive has to be read before the change. Switching on an object under an inactive parent
  // leaves the flag false before and after, so nothing wakes.
  if (wasActive == activeInHierarchy_ || !scene_ || !scene_->running()) return;
  World* w = World::Current();
  if (!w) return;
  if (activeInHierarchy_)
    w->ActivateSubtree(*this);
  else
    w->DeactivateSubtree(*this);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool wasActive = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActiveInHierarchy(wasActive);
}

// Lists the tree first, then passes ownership of each object from one scene to the other. The
// parent link is left alone, so with asRoot false the caller has to attach the transform itself,
// as Cloner::Instantiate does.
void GameObject::MoveToScene(Scene* target, bool asRoot) {
  if (target == scene_) return;
  std::vector<GameObject*> objs;
  std::function<void(GameObject*)> collect = [&](GameObject* o) {
    objs.push_back(o);
    for (Transform* c : o->transform_.children()) collect(c->gameObject());
  };
  collect(this);
  Scene* from = scene_;
  for (GameObject* o : objs) {
    auto owned = from->Release(o);
    target->Adopt(std::move(owned));
  }
  std::erase(from->rootTransforms_, &transform_);
  if (asRoot) target->rootTransforms_.push_back(&transform_);
}

GameObject* GameObject::Create(std::string n, Transform* parent) {
  World* w = World::Current();
  if (!w) return nullptr;
  // A parent's scene wins over the active one, so a tree stays within one scene.
  Scene* scene = parent ? parent->gameObject()->scene() : w->sceneManager().activeScene();
  if (!scene) return nullptr;
  return scene->CreateObject(std::move(n), parent);
}

namespace {

template <typename Pred>
GameObject* FindFirst(Pred&& pred) {
  World* w = World::Current();
  if (!w) return nullptr;
  GameObject* found = nullptr;
  for (Scene* s : w->sceneManager().SearchOrder()) {
    s->ForEach([&](GameObject& o) {
      if (o.activeInHierarchy() && !o.IsMarkedForDestroy() && pred(o)) {
        found = &o;
        return false;
      }
      return true;
    });
    // The callback's false ends the walk of one scene; this ends the search across scenes, so the
    // first match in search order wins.
    if (found) break;
  }
  return found;
}

}  // namespace

GameObject* GameObject::Find(std::string_view n) {
  return FindFirst([&](GameObject& o) { return o.name == n; });
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  return FindFirst([&](GameObject& o) { return o.tag == t; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  World* w = World::Current();
  if (!w) return out;
  for (Scene* s : w->sceneManager().SearchOrder())
    s->ForEach([&](GameObject& o) {
      if (o.activeInHierarchy() && !o.IsMarkedForDestroy() && o.tag == t) out.push_back(&o);
      return true;
    });
  return out;
}

}  // namespace kage
