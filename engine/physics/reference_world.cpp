/*
 * Copies the current bodies and static colliders of a PhysicsSystem into a separate plain Bullet
 * world, which can then be stepped on its own. The constructor takes the snapshot once; later
 * changes pass in neither direction. Bodies keep the order they had in the source, and that order
 * is the index used to read or set them. Joints and triggers carried by bodies are not copied.
 */
#include "engine/physics/reference_world.h"

#include <vector>

#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"

namespace kage {

// Members are destroyed in reverse order, so bodies go before the shapes they use, and the world
// before its solver, broadphase and dispatcher.
struct ReferenceWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;   // the mirrored bodies, in order
  std::vector<std::unique_ptr<btRigidBody>> statics;  // static shapes as mass-0 bodies

  // The returned pointer stays valid as the vector grows, since only the owning pointers move.
  btCollisionShape* Keep(std::unique_ptr<btCollisionShape> s) {
    shapes.push_back(std::move(s));
    return shapes.back().get();
  }

  // A fresh shape like the body's: the collider's own shape or a compound of copies.
  btCollisionShape* CopyShape(const BodyState& b) {
    if (b.children.empty()) return Keep(std::make_unique<btEmptyShape>());
    if (!b.compound) return Keep(MakeShape(b.children.front()->desc));
    auto compound = std::make_unique<btCompoundShape>();
    // Needs a child list without null slots, so pending rebuilds must be done first. A compound
    // does not own its children, so each is kept separately.
    for (const ColliderState* c : b.children) compound->addChildShape(c->childLocal, Keep(MakeShape(c->desc)));
    return Keep(std::move(compound));
  }
};

ReferenceWorld::ReferenceWorld(const PhysicsSystem& mirror) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.world.setForceUpdateAllAabbs(false);
  m.world.setGravity(mirror.world_->getGravity());
  for (const auto& bp : mirror.bodies_) {
    const BodyState& b = *bp;
    const btRigidBody& src = *b.body;
    btCollisionShape* shape = m.CopyShape(b);
    // An inverse mass of 0.5 gives 2 kg; zero stays zero, which Bullet treats as immovable.
    const float mass = src.getInvMass() > 0.0f ? 1.0f / src.getInvMass() : 0.0f;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, src.getLocalInertia());
    info.m_startWorldTransform = src.getWorldTransform();
    info.m_friction = b.friction;
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(src.getCollisionFlags());
    body->setAngularFactor(src.getAngularFactor());
    body->setLinearVelocity(src.getLinearVelocity());
    body->setCcdMotionThreshold(src.getCcdMotionThreshold());
    body->setCcdSweptSphereRadius(src.getCcdSweptSphereRadius());
    if (b.kinematic) body->setActivationState(DISABLE_DEACTIVATION);
    m.world.addRigidBody(body.get());
    // Has to follow addRigidBody, which gives a dynamic body the world's gravity and would
    // overwrite a body's own.
    body->setGravity(src.getGravity());
    m.bodies.push_back(std::move(body));
  }
  for (const auto& sp : mirror.colliders_) {
    const ColliderState& s = *sp;
    // Child shapes are already part of their body's copy.
    if (!s.standalone() || s.owner) continue;
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m.Keep(MakeShape(s.desc)));
    info.m_startWorldTransform = s.object->getWorldTransform();
    auto body = std::make_unique<btRigidBody>(info);
    if (s.trigger) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m.world.addRigidBody(body.get());
    m.statics.push_back(std::move(body));
  }
}

// The world holds raw pointers, and the bodies are destroyed before it, so they must be taken out
// first.
ReferenceWorld::~ReferenceWorld() {
  for (auto& b : impl_->bodies) impl_->world.removeRigidBody(b.get());
  for (auto& b : impl_->statics) impl_->world.removeRigidBody(b.get());
}

size_t ReferenceWorld::BodyCount() const { return impl_->bodies.size(); }

Vec3 ReferenceWorld::Position(size_t body) const {
  return FromBt(impl_->bodies[body]->getWorldTransform().getOrigin());
}

Vec3 ReferenceWorld::Velocity(size_t body) const { return FromBt(impl_->bodies[body]->getLinearVelocity()); }

void ReferenceWorld::SetVelocity(size_t body, const Vec3& v) {
  impl_->bodies[body]->setLinearVelocity(ToBt(v));
  // A sleeping body would ignore the new velocity.
  impl_->bodies[body]->activate(true);
}

// With zero substeps Bullet advances by exactly dt in one step, without saving up or interpolating
// time.
void ReferenceWorld::Step(float dt) { impl_->world.stepSimulation(dt, 0, dt); }

}  // namespace kage
