/*
 * Owns the Bullet world and the records that tie Collider and Rigidbody components to it. Adding a
 * component creates a record and marks the structure dirty; FixedStep later syncs these changes
 * before it simulates, then scans contacts, writes poses back and dispatches events. Each Bullet
 * object is tied to an Entry, which the pair filter reads to decide what may collide. Components
 * hold raw pointers to their records, so removal and teardown must clear those pointers as the
 * records go.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/engine_modules.h"

namespace kage {
namespace {

// A function-local static is built on first use, so it does not depend on the order of static
// initialisation.
std::vector<std::pair<World*, PhysicsSystem*>>& Systems() {
  static std::vector<std::pair<World*, PhysicsSystem*>> systems;
  return systems;
}

// Pairs pass the broadphase only when layers, triggers and body kinds allow them.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const Entry* a = EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const Entry* b = EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    return a && b && PhysicsSystem::Allowed(*a, *b);
  }
};

const bool kRegistered = RegisterEngineModule(
    {"physics", PhysicsSystem::kOrder, [](ModuleContext& c) { return std::make_unique<PhysicsSystem>(c.world); }});

}  // namespace

// A body without a compound has one shape, so its child index is ignored; in a compound an index
// out of range gives null, and the contact scan skips that point.
ColliderState* ColliderOf(const Entry& e, int childIndex) {
  if (e.kind != EntryKind::Body) return e.collider;
  const BodyState& b = *e.body;
  if (!b.compound) return b.children.empty() ? nullptr : b.children.front();
  if (childIndex < 0 || childIndex >= static_cast<int>(b.children.size())) return nullptr;
  return b.children[static_cast<size_t>(childIndex)];
}

PhysicsSystem::PhysicsSystem(World& world) {
  (void)kRegistered;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<PairFilter>();
  // With this callback set, the pair cache asks it instead of applying Bullet's group and mask
  // test.
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  // Statics are moved by us (with an explicit AABB update); sleeping bodies need no update.
  world_->setForceUpdateAllAabbs(false);
  emptyShape_ = std::make_unique<btEmptyShape>();
  // A new world starts a new run: default gravity and every layer pair on.
  Physics::gravity = Vec3(0.0f, -9.81f, 0.0f);
  ResetLayerMatrix();
  gravity_ = Physics::gravity;
  world_->setGravity(ToBt(gravity_));
  Systems().emplace_back(&world, this);
}

PhysicsSystem::~PhysicsSystem() {
  // Unlisted first, so Current() cannot return a system that is being torn down.
  std::erase_if(Systems(), [&](const auto& p) { return p.second == this; });
  // Components that outlive the system forget it.
  for (auto& j : joints_) {
    Disconnect(*j);
    j->joint->state_ = nullptr;
  }
  joints_.clear();
  for (auto& s : colliders_) {
    RemoveFromWorld(s->entry);
    s->collider->state_ = nullptr;
  }
  for (auto& b : bodies_) {
    RemoveFromWorld(b->entry);
    b->rb->velocity_ = FromBt(b->body->getLinearVelocity());
    b->rb->state_ = nullptr;
  }
  colliders_.clear();
  bodies_.clear();
  // filter_ and emptyShape_ are declared after world_ and would be destroyed before it; resetting
  // here ends the world while all it points to still exists.
  world_.reset();
}

PhysicsSystem* PhysicsSystem::Current() {
  World* w = World::Current();
  for (auto& [world, system] : Systems())
    if (world == w) return system;
  return nullptr;
}

bool PhysicsSystem::Allowed(const Entry& a, const Entry& b) {
  if (a.empty || b.empty) return false;
  // Parts of one body do not pair with each other, such as a trigger and a solid whose entries
  // share that body.
  if (a.body && a.body == b.body) return false;
  // Bodies held by a joint that switches their collisions off.
  if (a.kind == EntryKind::Body && b.kind == EntryKind::Body && a.body->joints && b.body->joints &&
      !(a.object->checkCollideWith(b.object) && b.object->checkCollideWith(a.object)))
    return false;
  if (!LayersCollide(a.layers, b.layers)) return false;
  const bool triggerA = a.kind == EntryKind::Trigger, triggerB = b.kind == EntryKind::Trigger;
  // A trigger needs a body on one side; solids need a dynamic body on one side.
  if (triggerA || triggerB) return a.body || b.body;
  // Kinematic against static or kinematic gives false; either one against a dynamic body gives
  // true.
  const bool dynamicA = a.kind == EntryKind::Body && !a.body->kinematic;
  const bool dynamicB = b.kind == EntryKind::Body && !b.body->kinematic;
  return dynamicA || dynamicB;
}

void PhysicsSystem::FixedStep(float dt) {
  // Also keeps lastDt_ above zero, since ClipMove divides by it.
  if (dt <= 0.0f) return;
  lastDt_ = dt;
  PollColliders();
  SyncStructure();
  SyncJoints();
  SyncMotion(dt);
  // Zero substeps makes Bullet take one step of exactly dt, with no time carried over between
  // calls.
  world_->stepSimulation(dt, 0, dt);
  ScanManifolds();
  WriteBack();
  Dispatch();
}

// ---- registration ----------------------------------------------------------

void PhysicsSystem::AddCollider(Collider& c) {
  if (c.state_) return;
  auto s = std::make_unique<ColliderState>();
  s->system = this;
  s->collider = &c;
  s->ref = Ref<Collider>(&c);
  // Bodies and colliders draw from one counter and ids are not reused, so an id names one record
  // and gives event pairs a stable order.
  s->id = nextId_++;
  s->entry.id = s->id;
  s->entry.collider = s.get();
  // The record lives on the heap, so this pointer survives growth of colliders_.
  c.state_ = s.get();
  colliders_.push_back(std::move(s));
  structureDirty_ = true;
}

void PhysicsSystem::RemoveCollider(Collider& c) {
  ColliderState* s = c.state_;
  if (!s) return;
  DetachCollider(*s);
  c.state_ = nullptr;
  std::erase_if(colliders_, [&](const auto& p) { return p.get() == s; });
}

void PhysicsSystem::AddBody(Rigidbody& rb) {
  if (rb.state_) return;
  auto b = std::make_unique<BodyState>();
  b->system = this;
  b->rb = &rb;
  b->ref = Ref<Rigidbody>(&rb);
  b->id = nextId_++;
  b->entry.kind = EntryKind::Body;
  b->entry.id = b->id;
  b->entry.body = b.get();
  // A massless placeholder on the shared empty shape; the body is not put into the world here.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, emptyShape_.get());
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(&b->entry);
  b->body->setLinearVelocity(ToBt(rb.velocity_));
  b->body->setAngularVelocity(ToBt(rb.angularVelocity_));
  b->entry.object = b->body.get();
  rb.state_ = b.get();
  bodies_.push_back(std::move(b));
  // The new body lands at the end, perhaps after its own children, while bodies_ must list parents
  // first.
  bodiesUnsorted_ = true;
  structureDirty_ = true;
  // Colliders below now belong to this body (or to a nearer one).
  for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>())
    if (c->state_) {
      DetachCollider(*c->state_);
      c->state_->dirty = true;
    }
}

void PhysicsSystem::RemoveBody(Rigidbody& rb) {
  BodyState* b = rb.state_;
  if (!b) return;
  // Done while the body is still in the world: sleeping neighbours that rest on it would otherwise
  // stay asleep with their support gone.
  if (b->entry.inWorld) WakeNear(*b->body);
  RemoveFromWorld(b->entry);
  // Velocities return to the component, and AddBody starts from them if it is registered again.
  rb.velocity_ = FromBt(b->body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
  // A copy, so that detaching may change the body's own lists without breaking the loop.
  std::vector<ColliderState*> held = b->children;
  held.insert(held.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderState* s : held)
    if (s) {
      DetachCollider(*s);
      s->dirty = true;
    }
  rb.state_ = nullptr;
  std::erase_if(bodies_, [&](const auto& p) { return p.get() == b; });
  structureDirty_ = true;
}

void PhysicsSystem::MarkBodyDirty(Rigidbody& rb) {
  if (!rb.state_) return;
  rb.state_->dirty = true;
  structureDirty_ = true;
}

void PhysicsSystem::Teleport(Rigidbody& rb) {
  BodyState* b = rb.state_;
  if (!b) return;
  Pose p = WorldPose(*rb.transform());
  const btTransform t = b->ToBody(p);
  b->body->setWorldTransform(t);
  // Bullet keeps a separate interpolation transform, which would otherwise still hold the pose
  // from before the warp.
  b->body->setInterpolationWorldTransform(t);
  b->last = p;
  b->hasLast = true;
  if (b->entry.inWorld) {
    // Forced AABB updates are off, so a sleeping body's bounds would stay at the old place without
    // this.
    world_->updateSingleAabb(b->body.get());
    if (!b->kinematic) b->body->activate(true);
  }
}

// Bits accumulate until the step uses them: switching off the pair with bits 8 and 32 adds 40 to
// dropLayers_.
void PhysicsSystem::LayerMatrixChanged(uint32_t layerBitsA, uint32_t layerBitsB, bool enabled) {
  if (enabled)
    refreshLayers_ |= layerBitsA | layerBitsB;
  else
    dropLayers_ |= layerBitsA | layerBitsB;
  structureDirty_ = true;
}

void PhysicsSystem::RemoveFromWorld(Entry& e) {
  if (!e.inWorld) return;
  // Constraints go first: Bullet must never solve one against a body it no longer has.
  if (e.kind == EntryKind::Body && e.body->joints) DisconnectBody(*e.body);
  if (e.kind == EntryKind::Body)
    world_->removeRigidBody(static_cast<btRigidBody*>(e.object));
  else
    world_->removeCollisionObject(e.object);
  e.inWorld = false;
}

void PhysicsSystem::AddToWorld(Entry& e) {
  if (e.inWorld || !e.object) return;
  // The group carries the layer bits and the mask is fully open; PairFilter makes the real choice.
  const int group = static_cast<int>(e.layers);
  if (e.kind == EntryKind::Body)
    world_->addRigidBody(static_cast<btRigidBody*>(e.object), group, -1);
  else
    world_->addCollisionObject(e.object, group, -1);
  e.inWorld = true;
  // Leaving the world dropped this body's constraints, so its joints need another chance to
  // connect.
  if (e.kind == EntryKind::Body && !joints_.empty()) jointsDirty_ = true;
}

}  // namespace kage
