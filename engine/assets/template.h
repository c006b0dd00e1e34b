#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/math/math.h"

namespace kage {

class GameObject;
class Scene;
class Transform;

// A template (prefab): an object tree loaded once and copied by Instantiate.
// Its objects live in a scene of their own that never runs.
class Template : public Asset {
 public:
  Template();
  ~Template() override;
  GameObject* root() const { return root_; }

  static std::shared_ptr<Template> LoadFromFile(const std::filesystem::path& file, std::string& error);

 private:
  friend class SceneLoader;
  std::unique_ptr<Scene> scene_;
  GameObject* root_ = nullptr;
};

GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

}  // namespace kage
