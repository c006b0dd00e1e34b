// Before each step: colliders and bodies placed, flags and poses pushed in.
// After it: dynamic poses written back to their Transforms.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace kage {
namespace {

bool SameDesc(const ShapeDesc& a, const ShapeDesc& b) {
  return a.kind == b.kind && a.center == b.center && a.halfExtents == b.halfExtents && a.radius == b.radius &&
         a.halfHeight == b.halfHeight && a.axis == b.axis;
}

bool SamePose(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

// Number of ancestors: 0 for a root, 2 for a grandchild of one.
int Depth(const Transform* t) {
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}

// The nearest Rigidbody above the collider decides: its body, or (switched off) none at all.
BodyState* FindOwner(const Collider& c, const PhysicsSystem* system, bool& held) {
  held = false;
  for (const Transform* t = c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject()->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->IsMarkedForDestroy()) {
        // A Rigidbody without a state in this system still ends the walk. The held flag tells that
        // null apart from "no Rigidbody at all", which makes the collider static.
        if (rb->state() && rb->state()->system == system) return rb->state();
        held = true;
        return nullptr;
      }
  return nullptr;
}

btTransform Placed(const Pose& pose, const ShapeDesc& d) {
  return ToBt(pose.position + pose.rotation * d.center, pose.rotation);
}

// Pose of a child collider's shape in its body's frame.
btTransform LocalTo(const Pose& body, const Pose& child, const ShapeDesc& d) {
  // Example without rotation: body at (10,0,0), child at (12,0,0) and shape centre (0,1,0) give a
  // local origin of (2,1,0).
  Quat inv = glm::inverse(body.rotation);
  return ToBt(inv * (child.position + child.rotation * d.center - body.position), glm::normalize(inv * child.rotation));
}

bool Near(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
         std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-9f;
}

// Sets mass, inertia and the kinematic flag together. The flags are read before setMassProps,
// which changes the static flag itself, and written back after it.
void ApplyMass(BodyState& b, const btCollisionShape& shape) {
  btRigidBody& body = *b.body;
  int flags =
      body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    // Bullet takes zero mass to mean immovable, so a dynamic body keeps a tiny positive mass.
    const float mass = std::max(b.mass, 1e-4f);
    // A solid ball has 2/5 m r²; with r = 0.5 that is 0.1 m, so 70 kg gives 7.
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a 1 m ball when there is no shape
    if (!b.entry.empty) shape.calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
  }
  // setMassProps(0) marks the body static; the flags decide.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
}

}  // namespace

// Finds changes by comparing live values with the copies taken at the last resolve, rebuild or
// sort. It only raises flags; SyncStructure does the work.
void PhysicsSystem::PollColliders() {
  for (auto& sp : colliders_) {
    ColliderState& s = *sp;
    if (s.dirty) {
      structureDirty_ = true;
      continue;
    }
    const Collider& c = *s.collider;
    const Transform* t = c.transform();
    // Scale has no copy of its own: a new scale shows up as a different description, which forces
    // a new shape.
    if (c.isTrigger != s.trigger || c.gameObject()->layer != s.layer || t->parent() != s.parent ||
        !SameDesc(c.Describe(t->lossyScale()), s.desc)) {
      s.dirty = true;
      structureDirty_ = true;
    }
  }
  for (auto& b : bodies_) {
    if (b->rb->isKinematic_ != b->kinematic) {
      b->dirty = true;
      structureDirty_ = true;
    }
    if (b->rb->transform()->parent() != b->parent) {
      bodiesUnsorted_ = true;
      structureDirty_ = true;
    }
  }
}

// The order matters: resolving colliders fills the bodies' child lists and marks those bodies
// dirty, RebuildBody then turns the lists into shapes and layers, and the layer pass reads the
// result.
void PhysicsSystem::SyncStructure() {
  if (!structureDirty_) return;
  // Cleared before the work, so a request raised by DetachCollider during the pass survives to the
  // next call.
  structureDirty_ = false;
  if (bodiesUnsorted_) SortBodies();
  for (auto& s : colliders_)
    if (s->dirty) ResolveCollider(*s);
  for (auto& b : bodies_)
    if (b->dirty) RebuildBody(*b);
  ApplyLayerChanges();
}

// Puts parents before their children. Moving a parent's Transform carries its children along, so
// SyncMotion and WriteBack must finish the parent before they read or write a child's world pose.
// The stable sort keeps the order among equal depths.
void PhysicsSystem::SortBodies() {
  for (auto& b : bodies_) {
    b->depth = Depth(b->rb->transform());
    b->parent = b->rb->transform()->parent();
  }
  std::stable_sort(bodies_.begin(), bodies_.end(), [](const auto& a, const auto& b) { return a->depth < b->depth; });
  bodiesUnsorted_ = false;
}

// Undoes either kind of attachment: a standalone object leaves the world and is destroyed, while a
// shape that is part of a body is handed to that body. Calling it on an unattached collider just
// resets the fields.
void PhysicsSystem::DetachCollider(ColliderState& s) {
  if (s.attached) {
    if (s.object) {
      // Must come before the removal, because WakeNear finds the neighbours through the object's
      // broadphase proxy.
      if (!s.owner) WakeNear(*s.object);
      RemoveFromWorld(s.entry);
      s.object.reset();
      if (s.owner) std::erase(s.owner->triggers, &s);
    } else if (s.owner) {
      // The compound may still point at the shape until the body is rebuilt.
      s.owner->children[static_cast<size_t>(s.childIndex)] = nullptr;
      if (s.shape) s.owner->retired.push_back(std::move(s.shape));
      s.owner->dirty = true;
      structureDirty_ = true;
    }
  }
  s.shape.reset();
  s.entry.object = nullptr;
  s.owner = nullptr;
  s.childIndex = -1;
  s.attached = false;
}

// Attaches the collider afresh in one of three ways: not at all under a switched-off body, as a
// child shape of its owner, or as an object of its own. The values stored on the way are what
// PollColliders compares against.
void PhysicsSystem::ResolveCollider(ColliderState& s) {
  DetachCollider(s);
  s.dirty = false;
  const Collider& c = *s.collider;
  const Pose pose = WorldPose(*c.transform());
  s.desc = c.Describe(pose.scale);
  s.trigger = c.isTrigger;
  s.layer = c.gameObject()->layer;
  s.parent = c.transform()->parent();
  s.pose = pose;
  bool held = false;
  s.owner = FindOwner(c, this, held);
  if (held) return;  // under a switched-off body: out of the world until it is on
  s.shape = MakeShape(s.desc);
  if (s.owner && !s.trigger) {
    // Only queued here; the shape reaches Bullet when RebuildBody runs for the dirty owner.
    s.childIndex = static_cast<int>(s.owner->children.size());
    s.owner->children.push_back(&s);
    s.owner->dirty = true;
    s.attached = true;
    return;
  }
  // A trigger gets its own object even under a body, since "no contact response" is a flag of a
  // whole Bullet object and would switch off the solid siblings too.
  if (s.owner) s.owner->triggers.push_back(&s);
  AttachStandalone(s, pose);
}

// Expects s.shape and s.owner to be set. The entry is filled before AddToWorld, which is handed
// nothing else.
void PhysicsSystem::AttachStandalone(ColliderState& s, const Pose& pose) {
  s.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *s.object;
  o.setCollisionShape(s.shape.get());
  o.setWorldTransform(Placed(pose, s.desc));
  o.setInterpolationWorldTransform(o.getWorldTransform());
  int flags = s.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Carried triggers follow a moving body; statics sleep like Bullet's own static bodies.
  o.forceActivationState(s.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.entry.kind = s.trigger ? EntryKind::Trigger : EntryKind::Static;
  s.entry.body = s.owner;
  s.entry.layers = LayerBit(s.layer);
  s.entry.empty = false;
  s.entry.object = &o;
  o.setUserPointer(&s.entry);
  s.attached = true;
  AddToWorld(s.entry);
  // Only now is there a proxy to search with. Sleeping bodies near a new static must wake to
  // notice it.
  if (!s.owner) WakeNear(o);
}

// Rebuilds a body from its child list while it is out of the world, then puts it back. The steps
// depend on each other: child poses give the shape, the shape gives the inertia and the offset,
// and the offset gives the body's world transform.
void PhysicsSystem::RebuildBody(BodyState& b) {
  b.dirty = false;
  RemoveFromWorld(b.entry);
  Rigidbody& rb = *b.rb;
  // Drops the slots nulled by DetachCollider. The loop below renumbers the rest: in [A, null, C],
  // C goes from index 2 to 1.
  std::erase(b.children, nullptr);
  const Pose bodyPose = WorldPose(*rb.transform());
  uint32_t layers = 0;
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderState& c = *b.children[i];
    c.childIndex = static_cast<int>(i);
    c.pose = WorldPose(*c.collider->transform());
    c.childLocal = LocalTo(bodyPose, c.pose, c.desc);
    layers |= LayerBit(c.layer);
  }
  // A lone collider is used as it is, the body's frame moved onto it; more go in a compound.
  btCollisionShape* shape = emptyShape_.get();
  // Kept in a local until the body points at the new shape; the old compound and the retired
  // shapes may be freed only after that.
  std::unique_ptr<btCompoundShape> compound;
  b.offset.setIdentity();
  if (b.children.size() == 1) {
    shape = b.children[0]->shape.get();
    b.offset = b.children[0]->childLocal;
  } else if (!b.children.empty()) {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (ColliderState* c : b.children) compound->addChildShape(c->childLocal, c->shape.get());
    shape = compound.get();
  }
  b.body->setCollisionShape(shape);
  b.compound = std::move(compound);
  b.retired.clear();
  b.entry.empty = b.children.empty();
  // A body without colliders has no layers to combine, so its object's own layer stands in.
  b.entry.layers = layers ? layers : LayerBit(rb.gameObject()->layer);

  b.kinematic = rb.isKinematic_;
  b.mass = rb.mass;
  b.freeze = rb.freezeRotation;
  btRigidBody& body = *b.body;
  ApplyMass(b, *shape);
  body.setDamping(0.0f, 0.0f);  // drag is ours: Bullet's damping clamps at 1
  // Without this flag, adding the body to the world would give it the world's gravity, whatever
  // useGravity_ says.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setAngularFactor(b.freeze ? 0.0f : 1.0f);
  if (b.freeze) body.setAngularVelocity(btVector3(0, 0, 0));
  body.setFriction(b.friction);
  if (!b.kinematic && !b.entry.empty) {
    // Small fast bodies (arrows) sweep instead of tunnelling.
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 half = (mx - mn) * 0.5f;
    const float smallest = std::min({half.x(), half.y(), half.z()});
    // Sweeping starts once a step moves the body farther than this. An AABB with half sizes 0.05,
    // 0.05 and 0.4 gives a threshold of 0.05 and a swept sphere of radius 0.04.
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.8f);
  } else {
    // A threshold of zero turns the sweep off.
    body.setCcdMotionThreshold(0.0f);
  }
  const btTransform t = b.ToBody(bodyPose);
  body.setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms. With no
  // valid last pose they are made equal, so the first placement does not count as motion.
  if (!b.hasLast) body.setInterpolationWorldTransform(t);
  b.last = bodyPose;
  b.hasLast = true;
  body.forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  body.setDeactivationTime(0.0f);
  AddToWorld(b.entry);
  b.gravity = rb.useGravity_ && !b.kinematic;
  // Bullet turns this acceleration into a force with the current mass, so it has to follow
  // ApplyMass.
  body.setGravity(b.gravity ? ToBt(gravity_) : btVector3(0, 0, 0));
}

// Wakes the dynamic bodies whose bounds overlap the object's proxy, since Bullet would let a
// sleeper hang where its support was taken away. Does nothing if the object has no proxy.
void PhysicsSystem::WakeNear(const btCollisionObject& o) {
  const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
      auto* other = static_cast<btCollisionObject*>(p->m_clientObject);
      const Entry* e = EntryOf(other);
      if (e && e->kind == EntryKind::Body && !e->body->kinematic && !e->empty) other->activate(true);
      // True keeps the search going to the next overlap.
      return true;
    }
  } waker;
  broadphase_->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

void PhysicsSystem::ApplyLayerChanges() {
  if (dropLayers_) {
    struct Dropper : btOverlapCallback {
      bool processOverlap(btBroadphasePair& pair) override {
        const Entry* a = EntryOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        const Entry* b = EntryOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        // Returning true makes the pair cache delete the pair, and its contacts with it.
        return !a || !b || !PhysicsSystem::Allowed(*a, *b);
      }
    } dropper;
    broadphase_->getOverlappingPairCache()->processAllOverlappingPairs(&dropper, dispatcher_.get());
    dropLayers_ = 0;
  }
  if (refreshLayers_) {
    // Re-adding a proxy makes the broadphase look for its pairs again, sleeping or not.
    for (auto& b : bodies_)
      if (b->entry.inWorld && (b->entry.layers & refreshLayers_)) {
        RemoveFromWorld(b->entry);
        AddToWorld(b->entry);
        if (!b->kinematic) b->body->activate(true);
      }
    for (auto& s : colliders_)
      if (s->standalone() && s->owner && (s->entry.layers & refreshLayers_)) {
        RemoveFromWorld(s->entry);
        AddToWorld(s->entry);
      }
    refreshLayers_ = 0;
  }
}

// Bodies go first: a kinematic move changes the Transforms below it, and carried triggers must
// read their poses after that.
void PhysicsSystem::SyncMotion(float dt) {
  const bool gravityChanged = Physics::gravity != gravity_;
  if (gravityChanged) {
    gravity_ = Physics::gravity;
    world_->setGravity(ToBt(gravity_));
    // Flipping the stored flag makes it differ from the wanted one in SyncBodyMotion. A body with
    // gravity goes true to false, is seen to want true, and gets the new vector; one without is
    // simply set to zero again.
    for (auto& b : bodies_) b->gravity = !b->gravity;  // forces the refresh below
  }
  for (auto& b : bodies_) SyncBodyMotion(*b, dt);
  for (auto& sp : colliders_) {
    ColliderState& s = *sp;
    if (!s.standalone()) continue;
    const Pose pose = WorldPose(*s.collider->transform());
    if (SamePose(pose, s.pose)) continue;
    s.pose = pose;
    // Wakes what touched the old place, while the proxy still has the old bounds; the call after
    // updateSingleAabb wakes what is at the new one.
    if (!s.owner) WakeNear(*s.object);
    s.object->setWorldTransform(Placed(pose, s.desc));
    world_->updateSingleAabb(s.object.get());
    if (!s.owner) WakeNear(*s.object);
  }
}

// Pushes one body's settings, pose and requests into Bullet before the step. A kinematic body is
// placed at its Transform; a dynamic one keeps Bullet's pose unless its Transform was changed, and
// gets drag, forces and moves as velocity or force. Moves, forces and torques are used up by one
// call.
void PhysicsSystem::SyncBodyMotion(BodyState& b, float dt) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  Transform& tr = *rb.transform();
  if (b.kinematic && b.entry.empty && !rb.hasMove_ && !rb.hasMoveRotation_) {
    // Nothing enabled to meet (a guard's hit zone between blows): no need to
    // follow the bones. The rebuild that a collider coming back causes places
    // it afresh, with no leap from a stale pose.
    b.hasLast = false;
    rb.force_ = rb.torque_ = Vec3(0.0f);
    return;
  }
  Pose p = WorldPose(tr);
  if (rb.freezeRotation != b.freeze) {
    b.freeze = rb.freezeRotation;
    body.setAngularFactor(b.freeze ? 0.0f : 1.0f);
    if (b.freeze) body.setAngularVelocity(btVector3(0, 0, 0));
  }
  // A kinematic body is left out because its Bullet mass is zero; RebuildBody reads the mass when
  // it turns dynamic.
  if (!b.kinematic && rb.mass != b.mass) {
    b.mass = rb.mass;
    ApplyMass(b, *body.getCollisionShape());
  }
  const bool wantGravity = rb.useGravity_ && !b.kinematic;
  if (wantGravity != b.gravity) {
    b.gravity = wantGravity;
    body.setGravity(wantGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (wantGravity && !b.kinematic) body.activate(true);
  }
  b.moveVelocity = Vec3(0.0f);
  // May replace b.offset, so it must run before ToBody is used below.
  const bool offsetMoved = SyncLoneChild(b, p);
  if (b.kinematic) {
    // Kinematic bodies follow their Transform; Bullet turns the motion into velocity.
    if (rb.hasMove_ || rb.hasMoveRotation_) {
      tr.SetPositionAndRotation(rb.hasMove_ ? rb.movePosition_ : p.position,
                                rb.hasMoveRotation_ ? rb.moveRotation_ : p.rotation);
      p = WorldPose(tr);
    }
    body.setWorldTransform(b.ToBody(p));
  } else {
    // WriteBack leaves b.last equal to the Transform, so a difference means something else moved
    // it since.
    if (!SamePose(p, b.last) || rb.hasMoveRotation_ || offsetMoved) {
      // Moved by game code: a teleport, velocity kept.
      if (rb.hasMoveRotation_) {
        tr.SetRotation(rb.moveRotation_);
        p = WorldPose(tr);
      }
      const btTransform t = b.ToBody(p);
      body.setWorldTransform(t);
      // Both transforms jump together, so no interpolated motion spans the teleport.
      body.setInterpolationWorldTransform(t);
      body.activate(true);
    }
    btVector3 v = body.getLinearVelocity();
    // Dividing cannot reverse the motion, however large the drag: with drag 2 and a 0.02 s step,
    // 10 m/s becomes 10 / 1.04, about 9.6.
    if (rb.drag > 0.0f) v /= 1.0f + rb.drag * dt;
    if (rb.angularDrag > 0.0f) body.setAngularVelocity(body.getAngularVelocity() / (1.0f + rb.angularDrag * dt));
    if (rb.force_ != Vec3(0.0f)) {
      body.applyCentralForce(ToBt(rb.force_));
      body.activate(true);
    }
    if (rb.torque_ != Vec3(0.0f)) {
      body.applyTorque(ToBt(rb.torque_));
      body.activate(true);
    }
    // Velocity after drag but before the move; WriteBack uses it to judge how far backwards the
    // body may go.
    b.preVelocity = FromBt(v);
    if (rb.hasMove_) {
      // Root motion: the move becomes velocity for this step, so contacts stop it.
      const Vec3 m = (rb.movePosition_ - p.position) / dt;
      if (glm::dot(m, m) > 1e-12f) {
        b.moveVelocity = m;
        v += ToBt(m);
        // Without friction the ground does not brake the move during the step; WriteBack restores
        // the value.
        body.setFriction(0.0f);
        body.activate(true);
      }
    }
    body.setLinearVelocity(v);
  }
  b.last = p;
  rb.force_ = rb.torque_ = Vec3(0.0f);
  rb.hasMove_ = rb.hasMoveRotation_ = false;
  if (b.compound) SyncChildPoses(b, p);
}

// Follows a single child on another object that moves relative to the body, such as one on an
// animated bone. With no compound, the body's offset is the only place that holds the child's
// pose. True means the offset was replaced, and a dynamic body must then be placed again.
bool PhysicsSystem::SyncLoneChild(BodyState& b, const Pose& bodyPose) {
  if (b.compound || b.children.size() != 1 || !b.children[0]) return false;
  const ColliderState& c = *b.children[0];
  if (c.collider->transform() == b.rb->transform()) return false;
  const btTransform local = LocalTo(bodyPose, WorldPose(*c.collider->transform()), c.desc);
  if (Near(local, b.offset)) return false;
  b.offset = local;
  return true;
}

// The same for compounds: index i is also Bullet's child index, because RebuildBody adds the
// children in list order.
void PhysicsSystem::SyncChildPoses(BodyState& b, const Pose& bodyPose) {
  const Transform* own = b.rb->transform();
  bool changed = false;
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderState* c = b.children[i];
    if (!c || c->collider->transform() == own) continue;
    const Pose cp = WorldPose(*c->collider->transform());
    const btTransform local = LocalTo(bodyPose, cp, c->desc);
    if (Near(local, c->childLocal)) continue;
    c->childLocal = local;
    // The false puts off recomputing the compound's bounds, which is done once after the loop.
    b.compound->updateChildTransform(static_cast<int>(i), local, false);
    changed = true;
  }
  if (changed) {
    b.compound->recalculateLocalAabb();
    if (b.entry.inWorld) world_->updateSingleAabb(b.body.get());
  }
}

// Runs after the step over bodies sorted parents first, so a parent's new pose cannot drag a child
// that was already written.
void PhysicsSystem::WriteBack() {
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (b.kinematic || !b.entry.inWorld) continue;
    btRigidBody& body = *b.body;
    if (b.moveVelocity != Vec3(0.0f) || body.getFriction() != b.friction) {
      // Take the move back out, less what contacts took from it; and never leave
      // the body going backwards along what is left of the move.
      Vec3 v = FromBt(body.getLinearVelocity()) - b.moveVelocity;
      const Vec3 dir = math::Normalize(b.moveVelocity);
      // Example: a body at rest is asked to move at 5 m/s along x and a wall stops it. Subtracting
      // the move leaves -5, the floor is 0, so 5 is added back and it ends at rest. Had it already
      // been going at -2 along x, the floor would be -2 and that motion would be kept.
      const float floor = std::min(0.0f, glm::dot(b.preVelocity, dir));
      const float along = glm::dot(v, dir);
      if (along < floor) v += dir * (floor - along);
      body.setLinearVelocity(ToBt(v));
      body.setFriction(b.friction);
      b.moveVelocity = Vec3(0.0f);
    }
    // A sleeping body has not moved, so its Transform is left alone.
    if (!body.isActive()) continue;
    // The body's frame is the object's pose times the offset; the inverse leads back to the
    // object.
    const btTransform t = body.getWorldTransform() * b.offset.inverse();
    Transform& tr = *b.rb->transform();
    tr.SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
    // Read back from the Transform, not copied from t, so rounding in the hierarchy does not look
    // like a teleport in the next SyncBodyMotion.
    b.last = WorldPose(tr);
  }
}

}  // namespace kage
