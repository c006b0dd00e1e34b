#pragma once
// Walks its object across the current world's navigation mesh to a destination.
// The path is computed at once; the agent follows it in the animation phase,
// turning toward its motion, and stops by itself once the remaining distance
// is within stoppingDistance. Without a destination it never moves its object.
// Disabling pauses it: the path is kept and followed again once re-enabled.
// A dynamic Rigidbody on the object is kinematic while the agent moves it.
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

class NavMesh;
class NavigationSystem;

class NavMeshAgent : public Behaviour {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Arrival tolerance when stoppingDistance is 0.
  static constexpr float kArrivalDistance = 0.01f;

  NavMeshAgent();
  ~NavMeshAgent() override;

  float speed = 3.5f;           // metres per second
  float angularSpeed = 120.0f;  // degrees per second
  float acceleration = 8.0f;    // metres per second squared; 0 changes speed at once
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  bool autoBraking = true;     // slow down before the end of the path
  bool updateRotation = true;  // turn the object toward its motion

  // Plans a path from the object's position now. False when there is no mesh or
  // either end is off it; the destination is kept and planned again each frame.
  bool SetDestination(const Vec3& target);
  Vec3 destination() const;
  // Puts the object on the mesh point nearest position and drops the path.
  bool Warp(const Vec3& position);
  void ResetPath();

  bool isStopped() const;
  // A stopped agent keeps its path and stands still.
  void SetStopped(bool stopped);
  void Stop() { SetStopped(true); }
  void Resume() { SetStopped(false); }

  // Along the path from the agent to its end; infinite while there is no path.
  float remainingDistance() const;
  bool hasPath() const;
  bool pathPending() const { return false; }
  // The destination cannot be reached: the path ends at the reachable point nearest to it.
  bool isPathPartial() const;
  bool isOnNavMesh() const;
  // What the agent moved its object by in the last frame, per second.
  Vec3 velocity() const;

  void OnEnable() override;
  void OnDisable() override;

  // NavigationSystem: one frame of motion.
  void Advance(float dt);

 private:
  friend class NavigationSystem;
  struct State;

  NavigationSystem* System() const;
  NavMesh* Mesh() const;
  uint64_t Generation() const;
  Vec3 QueryExtents() const;
  bool Plan(NavMesh& mesh);
  bool Slide(NavMesh& mesh, const Vec3& previousDestination);
  bool Follow(NavMesh& mesh);
  void Measure(NavMesh& mesh);
  void MoveAlong(NavMesh& mesh, float step);
  void Turn(const Vec3& motion, float dt);
  void Idle();
  void HoldBody(bool moving);

  std::unique_ptr<State> s_;
  NavigationSystem* system_ = nullptr;
};

}  // namespace kage
