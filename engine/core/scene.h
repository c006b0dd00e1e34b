#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kage {

class GameObject;
class Transform;

// Owns its objects. A scene that is not running (being built, or holding
// templates) never calls behaviour hooks.
class Scene {
 public:
  explicit Scene(std::string name, int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool running() const { return running_; }

  // A new active object at the end of the root list (or under parent); not yet awake.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  const std::vector<Transform*>& RootTransforms() const { return rootTransforms_; }
  size_t ObjectCount() const { return objects_.size(); }

  // "/A/B/C": the first match in child order wins. Inactive objects included.
  GameObject* FindByPath(std::string_view path) const;
  // Depth-first over every object in child order; return false to stop.
  void ForEach(const std::function<bool(GameObject&)>& fn) const;

 private:
  friend class GameObject;
  friend class Transform;
  friend class World;
  friend class SceneManager;
  void Adopt(std::unique_ptr<GameObject> obj);
  std::unique_ptr<GameObject> Release(GameObject* obj);

  std::string name_;
  int buildIndex_;
  bool running_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> rootTransforms_;
};

}  // namespace kage
