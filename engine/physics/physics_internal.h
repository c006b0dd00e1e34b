#pragma once
// Bullet-side records of bodies and colliders. Only the physics sources include
// this header; game code sees Rigidbody, the colliders and Physics.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace kage {

class CharacterJoint;
class PhysicsSystem;
class Transform;
struct BodyState;
struct ColliderState;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// World pose of a Transform from one walk up its parents (scale is the lossy scale).
struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1.0f};
};
Pose WorldPose(const Transform& t);

// A collider's shape placed in the world.
struct PlacedShape {
  ShapeDesc desc;
  Vec3 origin{0.0f};  // world position of the shape's centre
  Quat rotation{1, 0, 0, 0};
};
PlacedShape Place(const Collider& c, const Pose& pose);
Vec3 ClosestPointOn(const PlacedShape& s, const Vec3& p);
Bounds BoundsOf(const PlacedShape& s);
// A new Bullet shape for the description (centre not applied).
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d);

enum class EntryKind : uint8_t { Static, Trigger, Body };

// What a Bullet collision object stands for; its user pointer.
struct Entry {
  EntryKind kind = EntryKind::Static;
  uint64_t id = 0;                    // stable across rebuilds: the key of contact and trigger pairs
  uint32_t layers = 1;                // one bit per layer of the colliders it holds
  bool empty = false;                 // a body with no solid collider: never pairs
  BodyState* body = nullptr;          // Body: its body; Trigger: the body carrying it, if any
  ColliderState* collider = nullptr;  // Static and Trigger: its collider
  btCollisionObject* object = nullptr;
  bool inWorld = false;
};

struct ColliderState {
  PhysicsSystem* system = nullptr;
  Collider* collider = nullptr;
  Ref<Collider> ref;
  uint64_t id = 0;
  BodyState* owner = nullptr;  // resolved body, or null while static
  bool attached = false;       // placed in the Bullet world (standalone or as a child)
  bool dirty = true;           // re-resolve and re-place at the next sync
  int childIndex = -1;         // index in the owner's children
  // What the Bullet shape was built from, to notice changes.
  ShapeDesc desc;
  bool trigger = false;
  int layer = 0;
  const Transform* parent = nullptr;  // the collider object's parent when placed
  Pose pose;                          // world pose last pushed (standalone) or seen (child)
  btTransform childLocal;             // pose in the owner's frame
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // standalone (static or trigger)
  Entry entry;

  bool standalone() const { return attached && object != nullptr; }
};

struct BodyState {
  PhysicsSystem* system = nullptr;
  Rigidbody* rb = nullptr;
  Ref<Rigidbody> ref;
  uint64_t id = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  // Bullet's body frame in the object's frame: a lone collider's own pose, so
  // its shape is used as it is and the centre of mass sits at its centre.
  btTransform offset = btTransform::getIdentity();
  std::vector<ColliderState*> children;                    // compound child index -> collider (null once gone)
  std::vector<ColliderState*> triggers;                    // trigger colliders carried by this body
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // shapes the compound may still point at
  Entry entry;
  bool dirty = true;       // rebuild shape, flags and mass at the next sync
  bool kinematic = false;  // as last added to the world
  bool freeze = false;
  float mass = 1.0f;
  bool gravity = true;
  Vec3 gravityVector{0.0f};
  Pose last;  // Transform pose after the last sync or write-back
  bool hasLast = false;
  Vec3 moveVelocity{0.0f};  // root motion realised as velocity during this step (clipped by contacts)
  Vec3 preVelocity{0.0f};   // game velocity before the move
  float friction = 0.5f;

  btTransform ToBody(const Pose& object) const { return ToBt(object.position, object.rotation) * offset; }
  int depth = 0;                      // transform depth: parents write back before children
  const Transform* parent = nullptr;  // the body object's parent when sorted
  int joints = 0;                     // live constraints that hold this body
};

struct JointState {
  PhysicsSystem* system = nullptr;
  CharacterJoint* joint = nullptr;
  Ref<Rigidbody> own;                                          // the body on the joint's object, looked up once
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;  // while both bodies are in the world
  BodyState* body = nullptr;                                   // the joint's own body
  BodyState* connected = nullptr;                              // null: held to the world
  // What the live constraint was built from, to notice changes.
  float twistLow = 0.0f, twistHigh = 0.0f, swing1 = 0.0f, swing2 = 0.0f;
  bool collide = false;
};

}  // namespace kage

namespace kage {

inline uint32_t LayerBit(int layer) { return 1u << (static_cast<uint32_t>(layer) & 31u); }

// The global layer-pair matrix (physics.cpp).
bool LayersCollide(uint32_t layersA, uint32_t layersB);
void ResetLayerMatrix();

// The collider an entry stands for at a compound child index (-1: not a compound).
ColliderState* ColliderOf(const Entry& e, int childIndex);

inline const Entry* EntryOf(const btCollisionObject* o) { return static_cast<const Entry*>(o->getUserPointer()); }

}  // namespace kage
