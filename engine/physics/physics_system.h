#pragma once
// The physics world of one World: Bullet bodies for the live Rigidbody and
// Collider components, the fixed step, and contact and trigger dispatch.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/collision.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btPersistentManifold;

namespace kage {

class Behaviour;
class CharacterJoint;
class Collider;
class Rigidbody;
struct BodyState;
struct ColliderState;
struct Entry;
struct JointState;
struct Pose;
struct RaycastHit;

class PhysicsSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 10;

  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The system of the current world, or null.
  static PhysicsSystem* Current();

  // Sync transforms and settings in, step, write poses back, dispatch events.
  void FixedStep(float dt) override;

  // Component plumbing (OnEnable / OnDisable / destructors).
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void MarkBodyDirty(Rigidbody& rb);
  void AddJoint(CharacterJoint& j);
  void RemoveJoint(CharacterJoint& j);
  // Explicit warp of a body to its Transform's pose.
  void Teleport(Rigidbody& rb);

  // Queries (Physics forwards here). shape null: a ray.
  bool Cast(const Vec3& origin, const Quat& orientation, const btCollisionShape* shape, const Vec3& direction,
            float maxDistance, uint32_t layerMask, RaycastHit& hit);

  // Layer-pair switches take effect at the next step; `enabled` is true when a pair came back on.
  void LayerMatrixChanged(uint32_t layerBitsA, uint32_t layerBitsB, bool enabled);

  size_t BodyCount() const { return bodies_.size(); }
  size_t ColliderCount() const { return colliders_.size(); }
  size_t JointCount() const { return joints_.size(); }
  // Joint constraints in the Bullet world now.
  size_t ConstraintCount() const;

  // Whether two entries may pair at all (layers, triggers, kinematic and static sides).
  static bool Allowed(const Entry& a, const Entry& b);

 private:
  friend class ReferenceWorld;
  struct TriggerPair;
  struct ContactPair;
  struct Pending;

  // physics_system_sync.cpp
  void SyncStructure();
  void SyncMotion(float dt);
  void ApplyLayerChanges();
  void PollColliders();
  void ResolveCollider(ColliderState& s);
  void DetachCollider(ColliderState& s);
  void AttachStandalone(ColliderState& s, const Pose& pose);
  void RebuildBody(BodyState& b);
  void RemoveFromWorld(Entry& e);
  // Wakes the dynamic bodies whose bounds touch the object's (a static moved or went).
  void WakeNear(const btCollisionObject& o);
  void AddToWorld(Entry& e);
  void WriteBack();
  void SortBodies();
  void SyncBodyMotion(BodyState& b, float dt);
  void SyncChildPoses(BodyState& b, const Pose& bodyPose);
  bool SyncLoneChild(BodyState& b, const Pose& bodyPose);

  // physics_system_joints.cpp
  void SyncJoints();
  bool Connect(JointState& j);
  void Disconnect(JointState& j);
  void DisconnectBody(BodyState& b);
  void ApplyLimits(JointState& j);

  // physics_system_contacts.cpp
  void ScanManifolds();
  void ScanTriggerManifold(const btPersistentManifold& m, const Entry& a, const Entry& b);
  void ClipMove(BodyState& body, const btPersistentManifold& m, bool isBody0);
  Pending& NextPending();
  // The begin of the pair whose manifolds are scanContacts_[from, end); gapped
  // takes the points the solver pushed on short of touching too.
  void FillCollision(Pending& p, size_t from, size_t end, bool gapped);
  void HoldNearMiss(size_t from, size_t end);
  bool TakeHeld(const ContactPair& key, bool send);
  void Dispatch();
  void SendCollision(const Pending& p, bool sideA);
  void SendTrigger(const Pending& p);

  std::unique_ptr<btCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btCollisionShape> emptyShape_;

  std::vector<std::unique_ptr<ColliderState>> colliders_;  // in registration order
  std::vector<std::unique_ptr<BodyState>> bodies_;         // parents before children
  std::vector<std::unique_ptr<JointState>> joints_;
  bool jointsDirty_ = false;  // a joint may connect at the next step
  size_t liveJoints_ = 0;
  bool bodiesUnsorted_ = false;
  bool structureDirty_ = false;
  uint64_t nextId_ = 1;
  Vec3 gravity_{0.0f};
  uint32_t dropLayers_ = 0;     // layers whose pairs must be re-filtered
  uint32_t refreshLayers_ = 0;  // layers whose objects must look for pairs again
  float lastDt_ = 0.02f;

  std::vector<TriggerPair> triggers_;  // overlapping after the last step, sorted by key
  std::vector<ContactPair> contacts_;  // touching after the last step, one per key, sorted
  std::vector<TriggerPair> scanTriggers_;
  std::vector<ContactPair> scanContacts_;
  std::vector<Pending> pending_;  // events of this step, in dispatch order
  size_t pendingCount_ = 0;
  // Pairs whose swept body the solver stopped or turned aside across a gap,
  // their begin made ready: sent a step late unless the pair touches first.
  std::vector<ContactPair> heldKeys_, holdingKeys_;
  std::vector<Pending> held_, holding_;
  std::vector<Ref<Behaviour>> hookTargets_;
  Collision collision_;  // handed to OnCollisionEnter; kept so its contact list keeps its capacity
};

}  // namespace kage
