/*
 * Owns a scene's objects in one flat array and keeps the order of its roots in a separate list of
 * raw pointers. CreateObject links a new object to its parent or to the root list, while Adopt and
 * Release move ownership in and out. Path lookup and traversal start from the root list and
 * descend through child links, not through the array.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace kage {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // Children go before parents so nothing points at freed memory meanwhile.
  for (auto& o : objects_) o->transform_.children_.clear();
  objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
  GameObject* raw = obj.get();
  Adopt(std::move(obj));
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    GameObject::NoteStructureChange();
    // Creating under an inactive parent leaves the new object inactive in the hierarchy from the
    // start.
    raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  } else {
    rootTransforms_.push_back(&raw->transform_);
  }
  return raw;
}

void Scene::Adopt(std::unique_ptr<GameObject> obj) {
  obj->scene_ = this;
  obj->sceneIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* obj) {
  // The stored index avoids a search: the last object fills the hole and takes over its index.
  // Releasing A from [A, B, C] leaves [C, B], so array order carries no meaning.
  size_t i = obj->sceneIndex_;
  if (i >= objects_.size() || objects_[i].get() != obj) return nullptr;
  std::unique_ptr<GameObject> out = std::move(objects_[i]);
  if (i + 1 != objects_.size()) {
    objects_[i] = std::move(objects_.back());
    objects_[i]->sceneIndex_ = i;
  }
  objects_.pop_back();
  if (!obj->transform_.parent_) std::erase(rootTransforms_, &obj->transform_);
  return out;
}

GameObject* Scene::FindByPath(std::string_view path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Transform* r : rootTransforms_) {
    if (r->gameObject()->name != first) continue;
    if (slash == std::string_view::npos) return r->gameObject();
    // When nothing below this root matches, the next root of the same name is tried.
    if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

namespace {
bool Walk(Transform* t, const std::function<bool(GameObject&)>& fn) {
  if (!fn(*t->gameObject())) return false;
  for (Transform* c : t->children())
    if (!Walk(c, fn)) return false;
  return true;
}
}  // namespace

void Scene::ForEach(const std::function<bool(GameObject&)>& fn) const {
  // Loops over a copy, so fn may add or reorder roots without invalidating the iteration.
  for (Transform* r : std::vector<Transform*>(rootTransforms_))
    if (!Walk(r, fn)) return;
}

}  // namespace kage
