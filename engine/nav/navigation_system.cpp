/*
 * Holds one navigation mesh and moves the agents that have joined. Both BuildNavMesh overloads end
 * in SetNavMesh, which raises the generation number on each call. Agents are kept as raw pointers
 * and point back through system_, so joining, leaving and destruction have to update both sides.
 */
#include "engine/nav/navigation_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/platform/engine_modules.h"

namespace kage {

namespace {
std::vector<NavigationSystem*>& LiveSystems() {
  static std::vector<NavigationSystem*> systems;
  return systems;
}

[[maybe_unused]] const bool kRegistered = RegisterEngineModule(
    {"navigation", NavigationSystem::kOrder, [](ModuleContext&) { return std::make_unique<NavigationSystem>(); }});
}  // namespace

NavigationSystem::NavigationSystem() { LiveSystems().push_back(this); }

NavigationSystem::~NavigationSystem() {
  std::erase(LiveSystems(), this);
  // Agents can outlive the system, so none may keep a pointer to it.
  for (NavMeshAgent* a : agents_) a->system_ = nullptr;
}

NavigationSystem* NavigationSystem::Current() {
  auto& systems = LiveSystems();
  // The newest living system wins; when it goes, the one created before it is current again.
  return systems.empty() ? nullptr : systems.back();
}

void NavigationSystem::SetNavMesh(std::unique_ptr<NavMesh> mesh) {
  mesh_ = std::move(mesh);
  ++generation_;
}

bool NavigationSystem::BuildNavMesh(const NavMeshBuilder& geometry, const NavMeshBuildSettings& settings,
                                    std::string* error) {
  std::string why;
  auto mesh = geometry.Build(settings, &why);
  if (!mesh) {
    Log::Warning("navigation: no mesh built ({})", why);
    if (error) *error = why;
  }
  // A failed build gets here too: the old mesh is dropped, the generation still moves on and the
  // result is false.
  SetNavMesh(std::move(mesh));
  return navMesh() != nullptr;
}

bool NavigationSystem::BuildNavMesh(const Scene& scene, const Transform* levelRoot,
                                    const NavMeshBuildSettings& settings, std::string* error) {
  NavMeshBuilder geometry;
  geometry.AddStaticColliders(scene, levelRoot);
  return BuildNavMesh(geometry, settings, error);
}

void NavigationSystem::Animate(float dt) {
  // Agents do not call game code while they move, so the list holds still.
  for (NavMeshAgent* a : agents_) a->Advance(dt);
}

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
  // A second add must not make the agent advance twice per step.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
  agent.system_ = this;
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
  std::erase(agents_, &agent);
  // An agent that has meanwhile joined another system keeps that link.
  if (agent.system_ == this) agent.system_ = nullptr;
}

}  // namespace kage
