#pragma once
// The navigation of one World: its mesh and the agents that walk on it. Agents
// move in the animation phase (5), after Update and routines have set their
// destinations and before LateUpdate reads where they went.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"

namespace kage {

class NavMeshAgent;
class Scene;
class Transform;

class NavigationSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 20;

  NavigationSystem();
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  // The system of the current world, or null.
  static NavigationSystem* Current();

  // Replaces the mesh (null clears it); agents with a destination plan again on the new one.
  void SetNavMesh(std::unique_ptr<NavMesh> mesh);
  bool BuildNavMesh(const NavMeshBuilder& geometry, const NavMeshBuildSettings& settings = {},
                    std::string* error = nullptr);
  // From the static colliders of the scene, or of the level under levelRoot.
  bool BuildNavMesh(const Scene& scene, const Transform* levelRoot = nullptr, const NavMeshBuildSettings& settings = {},
                    std::string* error = nullptr);
  NavMesh* navMesh() const { return mesh_.get(); }
  // Moves on with every mesh change, so agents notice theirs is gone.
  uint64_t meshGeneration() const { return generation_; }

  void Animate(float dt) override;

  // Agent plumbing (OnEnable / OnDisable / destructors); agents advance in the order they joined.
  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  const std::vector<NavMeshAgent*>& agents() const { return agents_; }

 private:
  std::unique_ptr<NavMesh> mesh_;
  uint64_t generation_ = 0;
  std::vector<NavMeshAgent*> agents_;
};

}  // namespace kage
